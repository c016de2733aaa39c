#include "sound/SoundManager.h"

#include "sound/switches.h"

engine::Ref<SoundManager> SoundManager::_instance;

SoundManager* SoundManager::Instance() {
  if (!_instance) _instance = engine::FindObjectOfType<SoundManager>();
  return _instance.get();
}

void SoundManager::Describe(engine::Fields& f) { f("AudioClipList", AudioClipList); }

void SoundManager::Awake() {
  // A scene that holds a manager may be loaded again: the copy it brings goes at once and
  // the first manager keeps playing.
  if (engine::FindObjectsOfType<SoundManager>().size() >= 2) {
    engine::Destroy(gameObject());
    return;
  }
  engine::Current().DontDestroyOnLoad(gameObject());
}

void SoundManager::Start() {
  for (int k = _Main; k < _END; ++k) {
    if (k < static_cast<int>(AudioClipList.size())) {
      soundDic[static_cast<Sound>(k)] = AudioClipList[k];
    } else {
      engine::Log("SoundManager: AudioClipList has no clip for sound " + std::to_string(k));
    }
  }
  for (int i = 0; i < 3; ++i) MakeAudioSource();
}

void SoundManager::MakeAudioSource() {
  auto& source = gameObject().AddComponent<engine::AudioSource>();
  source.playOnAwake = false;
  mAudioSource.emplace_back(&source);
}

void SoundManager::Play(Sound mSound, bool b_loop) {
  // Read at every call: the options screen changes the switches while the game runs.
  const sound_switches::Switches* switches = sound_switches::SwitchesSeam::Find();
  bool musicOn = !switches || switches->MusicOn();
  bool effectsOn = !switches || switches->EffectsOn();
  if ((b_loop && !musicOn) || (!b_loop && !effectsOn)) return;

  std::size_t i = 0;
  if (!mAudioSource.empty()) {
    while (mAudioSource[i]->isPlaying()) {
      ++i;
      if (i == mAudioSource.size()) MakeAudioSource();  // the new source is free
    }
  }
  auto clip = soundDic.find(mSound);
  engine::Ref<engine::AudioClip> wanted = clip == soundDic.end() ? nullptr : clip->second;
  // The same music already running is not started again.
  for (auto& source : mAudioSource)
    if (source->loop && source->isPlaying() && source->clip == wanted) return;
  if (i >= mAudioSource.size()) return;  // before the first frame there is no pool
  if (!wanted) {
    engine::Log("SoundManager: no clip for sound " + std::to_string(mSound));
    return;
  }
  engine::AudioSource& source = *mAudioSource[i];
  source.loop = b_loop;
  source.clip = wanted;
  source.SetVolume(1);
  source.Play();
}

void SoundManager::Stop() {
  for (auto& source : mAudioSource)
    if (source) source->Stop();
}
