package com.footprinttrails.app;

/** A host class whose static initialiser fails. */
public final class BrokenService {
  static {
    if (true) throw new IllegalStateException("service misconfigured");
  }

  public static void start() {}
}
