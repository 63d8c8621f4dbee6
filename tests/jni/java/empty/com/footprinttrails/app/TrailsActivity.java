package com.footprinttrails.app;

/**
 * A host activity that offers none of the host methods: two carry a host method's name but are
 * not static "()V" methods, so only the exact lookup tells them apart.
 */
public final class TrailsActivity {
  public static void showExitDialog(int style) {}

  public void moreApps() {}
}
