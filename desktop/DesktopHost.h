// The desktop's host app: a table of native functions that answer host calls under the same
// class path, method name and signature the Android host declares.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "engine/HostChannel.h"

namespace desktop {

class DesktopHost : public engine::HostChannel {
 public:
  /// Answers "()V" calls of `method` on `classPath`; replaces an earlier entry.
  void addVoid(const std::string& classPath, const std::string& method,
               const std::string& signature, std::function<void()> function);
  /// Answers "()Z" calls of `method` on `classPath`; replaces an earlier entry.
  void addBoolean(const std::string& classPath, const std::string& method,
                  const std::string& signature, std::function<bool()> function);

  /// Answers "(Ljava/lang/String;)V" calls of `method` on `classPath`; replaces an earlier entry.
  void addText(const std::string& classPath, const std::string& method,
               const std::string& signature, std::function<void(const std::string&)> function);
  /// Answers "()Ljava/lang/String;" calls of `method` on `classPath`; replaces an earlier entry.
  void addString(const std::string& classPath, const std::string& method,
                 const std::string& signature, std::function<std::string()> function);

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
  using Key = std::tuple<std::string, std::string, std::string>;
  std::map<Key, std::function<void()>> voids_;
  std::map<Key, std::function<bool()>> booleans_;
  std::map<Key, std::function<void(const std::string&)>> texts_;
  std::map<Key, std::function<std::string()>> strings_;
};

/// How the two calls the game makes are answered.
struct GameHostSettings {
  /// Headless: the exit dialog answers `quitOnExitDialog` unseen, and share tells nothing after
  /// its copy (the gate is shown all the same, for the script to answer).
  bool headless = false;
  /// Answer the exit dialog with yes without showing it.
  bool quitOnExitDialog = false;
  /// Ends the game cleanly (the exit dialog's yes).
  std::function<void()> quit;
  /// The seed of the share gate's own random source; without one it is seeded from the
  /// system's entropy (std::random_device), so each start asks other sums.
  std::optional<std::uint64_t> gateSeed;
};

/// Registers on the application's host class `classPath` "showExitDialog" "()V" (the engine's
/// exit dialog; yes calls `settings.quit`) and "ShowShareDailog" "()V" (the engine's share gate;
/// passed, it sends the shared picture), and hands the stage the launch's gate sums, which the
/// share gate and the game's gates ask.
void addGameHostCalls(DesktopHost& host, const std::string& classPath, GameHostSettings settings);

/// Copies "Image_Save.png" from the writable folder into the user's pictures folder and, unless
/// `headless`, says in a message box where it went (or why it could not).
void sendSharedPicture(bool headless);

/// The user's pictures folder: what `xdg-user-dir PICTURES` answers when that is an absolute
/// folder other than the home folder itself (which means "not set"), else ~/Pictures. Empty
/// when there is no home folder.
std::string picturesDirectory();

/// Copies `source` into `folder` (created when missing) under a new name
/// "footprint-trails-YYYYMMDD-HHMMSS.png" from `localTime`, adding "-2", "-3", ... when that
/// name is taken; never replaces a file. The full path of the copy, or nothing with `error` set.
std::optional<std::string> copyUnderNewName(const std::string& source, const std::string& folder,
                                            const std::tm& localTime, std::string& error);

/// Writes `contents` into `folder` (created when missing) under a new name
/// "footprint-trails-YYYYMMDD-HHMMSS" and `extension` from `localTime`, as copyUnderNewName
/// names its copies. The full path, or nothing with `error` set.
std::optional<std::string> writeUnderNewName(const std::string& contents, const std::string& folder,
                                             const std::tm& localTime, const std::string& extension,
                                             std::string& error);

}  // namespace desktop
