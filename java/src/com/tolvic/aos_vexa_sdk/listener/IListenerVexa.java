package com.tolvic.aos_vexa_sdk.listener;

/** Everything the Vexa SDK reports to the app, on the SDK's own thread. */
public interface IListenerVexa {
  void onInit(boolean isInit, String message);

  void onSuccess(int product, String message, String detail);

  void onError(int product, String message, String detail);

  void onReady(int product, boolean success, String message);

  void onCreate(int product, boolean success, String message);

  void onReward(int product, String reward, int count);

  void onClick(int product);

  void onClose(int product, String medID);
}
