// What the screens call to reach the host: each forwards to a HostBridge operation or asks the
// host itself.
#pragma once

class mHelper {
 public:
  /// The host's more-apps page.
  static void MoreApps();
  /// Offers the just-saved "Image_Save.png" for sharing.
  static void shareImage();
  /// Saves the shared picture to the photo album.
  static void saveImageToCameraRoll();
  /// Shows the banner advertisement.
  static void Show_Banner();
  /// Hides the banner advertisement.
  static void Hide_Banner();
  /// The host's network check ("isConnectedToInternet"); false when the host cannot answer.
  static bool hasInternetConnection();
  /// Does nothing: this game has no parental gate.
  static void openParentalGate();
  /// Does nothing: full-screen ads need no preloading here.
  static void preloadFullScreenAd();
  /// Does nothing: the screens take one touch at a time.
  static void SetMultiTouch(bool enabled);
};
