// The game's calls into the host activity, one operation per host method, made through the
// engine's host channel. The host's one call back into the game, BannerAdLoaded, is the Android
// start hook's (jni/HostCallbacks.cpp).
//
// The bridge keeps no state, so its operations are static: the one GameApplication of the
// process reaches them as HostBridge::Name(), with no bridge object to fetch first. Each call
// looks its method up again on the engine's host channel; a host without the method makes it
// a silent no-op.
#pragma once

#include <string>
#include <vector>

#include "DrawnRoad.h"

/// Where the host app's Java side lives, for every host call and the host's own launchers. The
/// activity class: exit dialog, sharing and the other host services.
inline constexpr const char* kHostActivityClass = "com/footprinttrails/app/TrailsActivity";
/// The host connectivity class: the network check.
inline constexpr const char* kHostConnectivityClass = "com/footprinttrails/app/Connectivity";

class HostBridge {
 public:
  /// "showExitDialog": the host's exit dialog; whether the app quits is the host's decision.
  static void showExitDialog();
  /// "ShowShareDailog": offers the just-saved "Image_Save.png" for sharing.
  static void offerShare();
  /// "moreApps": the host's more-apps page.
  static void showMoreApps();
  /// "SaveImageToAlbum": saves the shared picture to the photo album.
  static void savePictureToAlbum();
  /// "showBanner": shows the banner advertisement.
  static void showBannerAd();
  /// "hideBanner": hides the banner advertisement.
  static void hideBannerAd();
  /// "showFullAd": shows a full-screen advertisement.
  static void showFullScreenAd();
  /// "rateus": the host's rating prompt.
  static void askForRating();
  /// "startPlaying": starts the host's playback.
  static void startPlaying();
  /// "stopPlaying": stops the host's playback.
  static void stopPlaying();
  /// "startRecording": starts the host's recording.
  static void startRecording();
  /// "stopRecording": stops the host's recording.
  static void stopRecording();
  /// "shareRoadLink" "(Ljava/lang/String;)V": offers `link` (a road's link) to the share sheet,
  /// else the clipboard.
  static void shareRoadLink(const std::string& link);
  /// "saveRoadsFile" "(Ljava/lang/String;)V": saves `fileText` (a .footprints file) where the
  /// grown-up keeps files: a download in the page, the pictures folder on the desktop.
  static void saveRoadsFile(const std::string& fileText);
  /// "chooseRoadsFile": the host's file picker for a .footprints file; what is chosen arrives in
  /// the road inbox.
  static void chooseRoadsFile();
  /// "appAddress" "()Ljava/lang/String;": the address a road's link starts with (the page's
  /// own); empty when the host has none.
  static std::string appAddress();
  /// The link of `road`: the host's address with the road's code in its fragment (the bare
  /// fragment when the host has no address); empty when no code holds the road.
  static std::string linkOfRoad(const DrawnRoad& road);
  /// Offers the link of `road` to the host (a kept road leaves the device only as a grown-up
  /// asks); false, with a log line, when no code holds it.
  static bool shareRoad(const DrawnRoad& road);
  /// Saves `roads` as one .footprints file through the host; false, with a log line, when no
  /// file holds them.
  static bool saveRoads(const std::vector<DrawnRoad>& roads);
  /// "isConnectedToInternet" of the connectivity class; false when the host cannot answer.
  static bool isConnectedToInternet();
};
