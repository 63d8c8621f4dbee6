package com.footprinttrails.app;

/** A host connectivity class for the native tests, with an answer the test sets. */
public final class Connectivity {
  private static volatile boolean connected = true;

  public static void setConnected(boolean value) {
    connected = value;
  }

  public static boolean isConnectedToInternet() {
    return connected;
  }

  /** A check that fails. */
  public static boolean failingCheck() {
    throw new IllegalStateException("network service gone");
  }
}
