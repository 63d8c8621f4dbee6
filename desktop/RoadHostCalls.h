// The desktop's answers to the game's road calls: a road's link printed and copied, a
// .footprints file saved in the pictures folder, and the address links start with.
#pragma once

#include <string>

#include "DesktopHost.h"

namespace desktop {

/// How the road calls are answered.
struct RoadHostSettings {
  /// Headless: the clipboard is left alone (a test or a replay must not change the user's).
  bool headless = false;
  /// The address a road's link starts with: where the game's page is published.
  std::string pageAddress;
};

/// Registers on the application's host class `classPath`: "shareRoadLink" and "saveRoadsFile"
/// "(Ljava/lang/String;)V", "chooseRoadsFile" "()V" and "appAddress" "()Ljava/lang/String;".
void addRoadHostCalls(DesktopHost& host, const std::string& classPath, RoadHostSettings settings);

/// Prints `link` on standard output ("Road link: LINK") and in the log, and unless `headless`
/// copies it to the clipboard with wl-copy (under Wayland) or xclip (under X), when installed.
void shareRoadLink(const std::string& link, bool headless);

/// Saves `fileText` in the pictures folder as "footprint-trails-YYYYMMDD-HHMMSS.footprints";
/// the full path, or empty (with a log line saying why).
std::string saveRoadsFile(const std::string& fileText);

}  // namespace desktop
