// The page's host app: the game's host calls answered in the browser under the class path,
// method name and signature the Android host declares; every other method is missing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/HostChannel.h"
#include "engine/HostDialogs.h"

namespace web {

/// How the page answers the game's two calls.
struct PageHostSettings {
  /// The host class the game calls them on.
  std::string classPath;
  /// No dialogs (a replay): the exit dialog answers `quitOnExitDialog`.
  bool headless = false;
  bool quitOnExitDialog = false;
  /// Ends the game cleanly (the exit dialog's yes).
  std::function<void()> quit;
  /// The picture the share call offers to the browser once the grown-ups' gate is passed.
  std::string sharedPicture;
  /// The seed of the share gate's own random source; without one it is seeded from the
  /// browser's crypto.getRandomValues, so each launch asks other sums.
  std::optional<std::uint64_t> gateSeed;
};

/// "showExitDialog" "()V" shows the engine's exit dialog (yes calls `quit`, then covers the page
/// with the play-again picture); "ShowShareDailog" "()V" shows the engine's share gate and, once
/// it is passed, offers the saved picture to the share sheet, or as a download named after the
/// time where the browser cannot share files. The road calls, made only from the grown-ups'
/// corner behind its gate: "shareRoadLink" offers a link to the share sheet, else copies it to
/// the clipboard; "saveRoadsFile" downloads a .footprints file; "chooseRoadsFile" opens the file
/// picker, whose file arrives in the road inbox; "appAddress" is the page's own address. A replay
/// sends and opens nothing.
class PageHost : public engine::HostChannel {
 public:
  /// Also hands the stage the launch's gate sums, which the game's gates ask too.
  explicit PageHost(PageHostSettings settings);
  bool callStaticVoid(const std::string& classPath, const std::string& method,
                      const std::string& signature) override;
  std::optional<bool> callStaticBoolean(const std::string& classPath, const std::string& method,
                                        const std::string& signature) override;
  bool callStaticWithText(const std::string& classPath, const std::string& method,
                          const std::string& signature, const std::string& text) override;
  std::optional<std::string> callStaticString(const std::string& classPath,
                                              const std::string& method,
                                              const std::string& signature) override;

 private:
  void exitDialog();
  void share();
  PageHostSettings settings_;
  std::shared_ptr<engine::GateSums> gateSums_;
};

}  // namespace web
