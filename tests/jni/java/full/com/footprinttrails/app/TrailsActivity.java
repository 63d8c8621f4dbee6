package com.footprinttrails.app;

import java.util.ArrayList;
import java.util.List;

/** A host activity for the native tests: every host method records its name when called. */
public final class TrailsActivity {
  private static final List<String> calls = new ArrayList<>();

  private static synchronized void record(String name) {
    calls.add(name);
  }

  /** The names recorded since the last take, in call order, joined by spaces. */
  public static synchronized String takeCalls() {
    String joined = String.join(" ", calls);
    calls.clear();
    return joined;
  }

  public static void showExitDialog() { record("showExitDialog"); }
  public static void ShowShareDailog() { record("ShowShareDailog"); }
  public static void moreApps() { record("moreApps"); }
  public static void SaveImageToAlbum() { record("SaveImageToAlbum"); }
  public static void showBanner() { record("showBanner"); }
  public static void hideBanner() { record("hideBanner"); }
  public static void showFullAd() { record("showFullAd"); }
  public static void rateus() { record("rateus"); }
  public static void startPlaying() { record("startPlaying"); }
  public static void stopPlaying() { record("stopPlaying"); }
  public static void startRecording() { record("startRecording"); }
  public static void stopRecording() { record("stopRecording"); }
  public static void chooseRoadsFile() { record("chooseRoadsFile"); }
  public static void shareRoadLink(String link) { record("shareRoadLink " + link); }
  public static void saveRoadsFile(String text) { record("saveRoadsFile " + text); }

  /** The address a road's link starts with. */
  public static String appAddress() {
    record("appAddress");
    return "https://trails.example/play/";
  }

  /** A host method that fails. */
  public static void failingDialog() {
    record("failingDialog");
    throw new IllegalStateException("dialog service gone");
  }

  /** The banner callback into the native library. */
  static native void BannerAdLoaded(String value);

  /** Reports a loaded banner the way the ad service would. */
  public static void announceBanner(String value) {
    BannerAdLoaded(value);
  }

  /** Loads the native library through this class, so it belongs to the app's class loader. */
  public static void loadNativeLibrary(String path) {
    System.load(path);
  }
}
