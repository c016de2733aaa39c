package com.tolvic.aos_vexa_sdk;

/**
 * Draws the SDK's ads where the SDK cannot draw them itself: on the desktop the game paints
 * the full-screen ad and the banner strip. Called on the SDK's thread.
 */
public interface AdPresenter {
  /**
   * Puts up a full-screen ad (an interstitial, a video or the point window) with a countdown
   * of {@code seconds}. The presenter calls {@link Vexa#closeAd} when the player closes it.
   */
  void showAd(int product, String network, int seconds);

  /** Shows the banner strip at a gravity of setBannerGravity, or moves it there. */
  void showBanner(int gravity);

  void hideBanner();
}
