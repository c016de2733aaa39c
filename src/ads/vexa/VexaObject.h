// The Vexa settings asset: the SDK's three ad ids (UUID strings) for Android and for iOS.
// Kept as JSON in DATA_PATH under a base folder; no game code reads it at run time (the ad
// mediation carries its own copies of the Android ids), tools and tests do.
#pragma once

#include <filesystem>
#include <string>

class VexaObject {
 public:
  static constexpr const char* DATA_PATH = "Assets/Resources/VexaData.asset";

  std::string aos_banner_id;
  std::string aos_interstitial_id;
  std::string aos_video_id;
  std::string ios_banner_id;
  std::string ios_interstitial_id;
  std::string ios_video_id;

  // The base folder that Load and Save use when given none: the working folder, until the
  // game sets its data folder here. Main thread only.
  static std::filesystem::path baseFolder;

  // Reads the asset. A missing or unreadable file, or one that is not a JSON object, gives
  // one log line and all ids empty; a field that is not text gives one log line and stays
  // empty. Unknown fields are ignored.
  static VexaObject Load(const std::filesystem::path& base = baseFolder);
  // Writes the asset, making its folders; false with one log line when that fails.
  bool Save(const std::filesystem::path& base = baseFolder) const;

  bool operator==(const VexaObject&) const = default;
};
