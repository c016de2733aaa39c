// The one way the game makes a sound: a table from sound names to clips and a pool of
// audio sources that grows when every source is busy. Looped requests are music and obey
// the music switch; one-shots are effects and obey the effects switch.
#pragma once

#include <map>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

class SoundManager : public engine::Behaviour {
 public:
  enum Sound {
    _NONE = -1,
    _Main = 0,
    _ui_click_basic = 1,
    _ui_click_gamePlay = 2,
    _shoot = 3,
    _fusion = 4,
    _die = 5,
    _sizeChange_up = 6,
    _sizeChange_down = 7,
    _hit_none = 8,
    _hit_bounce = 9,
    _hit_stick = 10,
    _pass_oneWay = 11,
    _hit_oneWay = 12,
    _pass_velocity_slow = 13,
    _pass_velocity_fast = 14,
    _ui_stageClear = 15,
    _destroy_basic = 16,
    _destroy_die = 17,
    _destroy_sizeChange = 18,
    _END = 19,
  };

  // Entry k is the clip of sound k (set in the scene).
  std::vector<engine::Ref<engine::AudioClip>> AudioClipList;
  // Filled on the first frame from AudioClipList.
  std::map<Sound, engine::Ref<engine::AudioClip>> soundDic;

  // The manager of the loaded scenes, or null; never creates one.
  static SoundManager* Instance();

  void Play(Sound mSound, bool b_loop);
  // Silences every source of the pool, music and effects alike.
  void Stop();

  // The pool, for inspection.
  const std::vector<engine::Ref<engine::AudioSource>>& sources() const { return mAudioSource; }

  void Awake() override;
  void Start() override;
  void Describe(engine::Fields& f) override;

 private:
  void MakeAudioSource();
  static engine::Ref<SoundManager> _instance;
  std::vector<engine::Ref<engine::AudioSource>> mAudioSource;
};
