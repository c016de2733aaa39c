package com.twinorbs.player;

/** The engine's player class: SDKs that need the running activity read it here. */
public final class GamePlayer {
  public static GameActivity currentActivity = new GameActivity("Twin Orbs");

  private GamePlayer() {}
}
