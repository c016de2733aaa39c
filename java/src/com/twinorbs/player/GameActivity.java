package com.twinorbs.player;

/**
 * The running game as the Java side sees it. On a phone this is the app's activity; on the
 * desktop there is no activity, and SDKs that ask for one get this object instead.
 */
public final class GameActivity {
  private final String name;

  public GameActivity(String name) {
    this.name = name;
  }

  public String getName() {
    return name;
  }

  @Override
  public String toString() {
    return "GameActivity[" + name + "]";
  }
}
