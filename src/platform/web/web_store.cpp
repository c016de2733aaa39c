#include "platform/web/web_store.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/engine.h"

// The page's local storage. Read: the item's text (to be freed), or null when there is none;
// `available` says whether the page has local storage at all. Write: false when refused.
// clang-format off
EM_JS(char*, twinorbs_storage_read, (const char* item, int* available), {
  let text = null;
  try {
    text = window.localStorage.getItem(UTF8ToString(item));
    HEAP32[available >> 2] = 1;
  } catch (e) {
    HEAP32[available >> 2] = 0;
  }
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

EM_JS(int, twinorbs_storage_write, (const char* item, const char* text), {
  try {
    window.localStorage.setItem(UTF8ToString(item), UTF8ToString(text));
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

namespace engine::web {

namespace {

std::string Escape(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x20 || c >= 0x7f || c == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const std::string hex(text.substr(i + 1, 2));
    if (!std::isxdigit(static_cast<unsigned char>(hex[0])) || !std::isxdigit(static_cast<unsigned char>(hex[1])))
      return false;
    out += static_cast<char>(std::stoi(hex, nullptr, 16));
    i += 2;
  }
  return true;
}

long long MillisecondsSince1970() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

struct Stored {
  bool available = false;
  std::optional<std::string> text;
};

Stored Read(const std::string& item) {
  Stored s;
  int available = 0;
  char* text = twinorbs_storage_read(item.c_str(), &available);
  s.available = available != 0;
  if (text) {
    s.text = text;
    std::free(text);
  }
  return s;
}

}  // namespace

std::string WebStore::Encode(const std::map<std::string, Value, std::less<>>& values) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      out[Escape(key)] = Escape(*text);
    } else {
      out[Escape(key)] = std::get<std::int32_t>(value);
    }
  }
  return out.dump();
}

bool WebStore::Decode(const std::string& text, std::map<std::string, Value, std::less<>>& values) {
  const nlohmann::json in = nlohmann::json::parse(text, nullptr, false);
  if (!in.is_object()) return false;
  std::map<std::string, Value, std::less<>> read;
  for (const auto& [escapedKey, value] : in.items()) {
    std::string key, string;
    if (!Unescape(escapedKey, key)) return false;
    if (value.is_string()) {
      if (!Unescape(value.get<std::string>(), string)) return false;
      read[key] = string;
    } else if (value.is_number_integer() && value.get<std::int64_t>() == value.get<std::int32_t>()) {
      read[key] = value.get<std::int32_t>();
    } else {
      return false;
    }
  }
  values = std::move(read);
  return true;
}

std::shared_ptr<KeyValueStore> WebStore::Open(const std::string& item) {
  const Stored stored = Read(item);
  if (!stored.available) {
    Log("store: the page has no local storage; progress is kept until the page closes only");
    return std::make_shared<MemoryStore>();
  }
  std::shared_ptr<WebStore> store(new WebStore(item));
  if (stored.text && !Decode(*stored.text, store->values_)) {
    const std::string aside = item + ".corrupt-" + std::to_string(MillisecondsSince1970());
    const bool kept = twinorbs_storage_write(aside.c_str(), stored.text->c_str()) != 0;
    Log("store: " + item + " is damaged; " + (kept ? "kept as " + aside + ", " : "") + "starting empty");
  }
  return store;
}

bool WebStore::Persist(const Changes& changes) {
  const Stored stored = Read(item_);
  std::map<std::string, Value, std::less<>> onPage;
  // What the item holds now is kept under our changes, unless it is damaged: then what this
  // run has is the whole store.
  if (!stored.text || !Decode(*stored.text, onPage)) onPage = values_;
  for (const auto& [key, value] : changes) {
    if (value) {
      onPage.insert_or_assign(key, *value);
    } else {
      onPage.erase(key);
    }
  }
  return twinorbs_storage_write(item_.c_str(), Encode(onPage).c_str()) != 0;
}

}  // namespace engine::web
