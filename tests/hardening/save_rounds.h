// What the progress saves look like after a given number of saves, so the writer and the
// test that kills it agree on "the old value or the new one".
//
// Save number r (counting from 1) stores the controller's keys as the game writes them:
// "clearStage" = r, the two sound switches flipped on different rhythms, and one more
// failure on stage r % 10 + 1 ("stageFail" + n, read and increased like the play screen
// does). A store that holds anything else lost or mixed up a save.
#pragma once

#include <map>
#include <string>

#include "platform/engine.h"
#include "platform/kvstore.h"

namespace hardening {

inline constexpr int kStages = 10;

inline std::string FailKey(int stage) { return "stageFail" + std::to_string(stage); }
inline int StageOfSave(int save) { return save % kStages + 1; }
inline const char* EffectsSwitch(int save) { return engine::BoolText(save % 2 == 0); }
inline const char* MusicSwitch(int save) { return engine::BoolText(save % 3 != 0); }

// Makes save number `save` on top of whatever the store holds, the way the game does: a
// flush handed to the store's thread, as a frame makes it, or one waited for.
enum class Flush { Wait, Background };
inline bool Save(engine::KeyValueStore& store, int save, Flush flush = Flush::Wait) {
  store.SetInt("clearStage", save);
  store.SetString("b_Sound_EFF", EffectsSwitch(save));
  store.SetString("b_Sound_BGM", MusicSwitch(save));
  const std::string fail = FailKey(StageOfSave(save));
  store.SetInt(fail, store.GetInt(fail, 0) + 1);
  if (flush == Flush::Wait) return store.Flush();
  store.FlushInBackground();
  return true;
}

// Every key and value the store must hold after `saves` saves (none: an empty store).
inline std::map<std::string, engine::KeyValueStore::Value, std::less<>> StateAfter(int saves) {
  std::map<std::string, engine::KeyValueStore::Value, std::less<>> state;
  if (saves == 0) return state;
  state["clearStage"] = saves;
  state["b_Sound_EFF"] = std::string(EffectsSwitch(saves));
  state["b_Sound_BGM"] = std::string(MusicSwitch(saves));
  for (int s = 1; s <= saves; ++s) {
    auto [it, added] = state.try_emplace(FailKey(StageOfSave(s)), 0);
    it->second = std::get<int>(it->second) + 1;
  }
  return state;
}

}  // namespace hardening
