// The Vexa SDK's enumerations. Their integer values are what crosses to the SDK's Java side,
// so they never change.
#pragma once

enum class Product { BANNER = 0, INTERSTITIAL = 1, VIDEO = 2, POINT = 3 };  // POINT: the point window

enum class BannerMode { BOTTOM = 0, TOP = 1, SOFT_KEY = 2 };

// There is no server 0.
enum class Server { CHANGE = -1, STAGE = 1, PRODUCT = 2, TEST = 3 };
