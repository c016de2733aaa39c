/*
 * Keeps the six ids as one flat JSON object, with EachField as the single list of keys that both
 * directions walk. Load starts from empty ids and fills in those it finds as text, so a partial
 * file gives a partial result.
 */
#include "ads/vexa/VexaObject.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/engine.h"

std::filesystem::path VexaObject::baseFolder = ".";

namespace {

// The fields in file order, so that Load and Save cannot drift apart.
template <class Self, class Visit>
void EachField(Self& o, Visit visit) {
  // The names are the keys in the file; after renaming one, Load no longer finds that id in files
  // saved before.
  visit("aos_banner_id", o.aos_banner_id);
  visit("aos_interstitial_id", o.aos_interstitial_id);
  visit("aos_video_id", o.aos_video_id);
  visit("ios_banner_id", o.ios_banner_id);
  visit("ios_interstitial_id", o.ios_interstitial_id);
  visit("ios_video_id", o.ios_video_id);
}

}  // namespace

VexaObject VexaObject::Load(const std::filesystem::path& base) {
  const std::filesystem::path file = base / DATA_PATH;
  VexaObject out;
  std::ifstream in(file);
  if (!in) {
    engine::Log("VexaObject: cannot read " + file.string() + "; all ids are empty");
    return out;
  }
  // With exceptions off, broken text gives a discarded value, which is not an object either, so
  // the check below covers both cases.
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    engine::Log("VexaObject: " + file.string() + " is not a JSON object; all ids are empty");
    return out;
  }
  EachField(out, [&](const char* name, std::string& field) {
    auto it = json.find(name);
    // A missing key is not logged; the field just stays empty.
    if (it == json.end()) return;
    if (it->is_string()) {
      field = it->get<std::string>();
    } else {
      engine::Log("VexaObject: " + file.string() + ": " + name + " is not text; left empty");
    }
  });
  return out;
}

bool VexaObject::Save(const std::filesystem::path& base) const {
  const std::filesystem::path file = base / DATA_PATH;
  // The ordered kind keeps the keys in EachField's order; plain json would sort them by name.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  EachField(*this, [&](const char* name, const std::string& field) { json[name] = field; });
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::trunc);
  // Ids are the user's text: bytes that are not UTF-8 are written as U+FFFD, not refused.
  out << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  // Closing flushes the buffer, so a write that fails only at the end still shows in the check
  // below.
  out.close();
  if (ec || !out) {
    engine::Log("VexaObject: cannot write " + file.string());
    return false;
  }
  return true;
}
