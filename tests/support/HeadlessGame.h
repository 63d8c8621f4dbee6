// The real game on the headless device, set up as the headless launcher sets it up: a screen of
// a chosen size, a writable folder of its own, a host that answers what the running game asks,
// frames of 1/60 s, and points of the scene in view pixels.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "engine/HostChannel.h"
#include "engine/Node.h"

namespace harness {

/// Puts the game's globals back to the values a process starts with.
void resetGlobals();
/// A fresh folder PREFIX-XXXXXX under the temporary folder; empty when none could be made.
std::filesystem::path makeTemporaryFolder(const std::string& prefix);

/// Gives the stage a headless device of `width` x `height` pixels and that frame size; false,
/// with `error` saying why, when there is no device.
bool useHeadlessScreen(int width, int height, std::string& error);
/// The launcher's picture density (desktop::pictureDensityFor) for a screen of `width` x `height`
/// pixels.
float pictureDensityFor(int width, int height);
/// A host that answers the exit dialog and share by calling `onExitDialog` and `onShare` alone,
/// showing no dialog: for tests of what the game asks of its host.
std::unique_ptr<engine::HostChannel> answeringHost(std::function<void()> onExitDialog,
                                                   std::function<void()> onShare);
/// The desktop launcher's host: the game's host class answered by desktop::addGameHostCalls
/// with `settings`, the launcher's own registration (its dialogs, its gate, its sending).
std::unique_ptr<engine::HostChannel> launcherHost(desktop::GameHostSettings settings);

/// Advances one frame of 1/60 s and draws it when the stage wants a draw.
void stepFrame();
/// Advances `n` frames.
void frames(int n);
/// Advances whole frames until at least `seconds` have passed.
void wait(double seconds);

/// The root layer of the running scene, or null.
engine::Node* rootLayer();
/// The root layer of the running scene, when it is a `T`.
template <class T>
T* screen() {
  return dynamic_cast<T*>(rootLayer());
}

/// A point of design space in view pixels.
engine::Vec2 designToView(engine::Vec2 design);
/// A point of `node`'s own space in view pixels.
engine::Vec2 toView(const engine::Node& node, engine::Vec2 local);
/// The centre of what `node` shows, in view pixels.
engine::Vec2 viewCentre(const engine::Node& node);

/// A trace line without its time stamp.
std::string withoutTime(const std::string& line);
/// How many lines of `trace` say `event` exactly (without the time stamp).
int countEvent(const std::vector<std::string>& trace, const std::string& event);

}  // namespace harness
