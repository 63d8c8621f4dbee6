// The page's host app: the game's host calls answered in the browser under the class path,
// method name and signature the Android host declares; every other method is missing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/HostChannel.h"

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
};

/// "showExitDialog" "()V" shows the engine's exit dialog (yes calls `quit`, then covers the page
/// with the play-again picture); "ShowShareDailog" "()V" shows the engine's share gate and, once
/// it is passed, offers the saved picture to the share sheet, or as a download named after the
/// time where the browser cannot share files.
class PageHost : public engine::HostChannel {
 public:
  explicit PageHost(PageHostSettings settings) : settings_(std::move(settings)) {}
  bool callStaticVoid(const std::string& classPath, const std::string& method,
                      const std::string& signature) override;
  std::optional<bool> callStaticBoolean(const std::string& classPath, const std::string& method,
                                        const std::string& signature) override;

 private:
  void exitDialog();
  void share();
  PageHostSettings settings_;
};

}  // namespace web
