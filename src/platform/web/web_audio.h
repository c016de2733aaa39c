// Sound in the browser, on Web Audio: each clip is an AudioBuffer made once, each voice a
// buffer source through a gain node. Browsers let a page make sound only after the player
// has touched it: the audio context starts held and is let go by the first touch, click or
// key. Until then a voice that does not loop is not heard, but counts as playing for as long
// as it would have; a looping one (the music) starts with the context.
#pragma once

#include <map>
#include <memory>

#include "platform/audio.h"

namespace engine::web {

class WebAudio final : public engine::audio::Output {
 public:
  // Null, with one log line, when the browser has no Web Audio.
  static std::shared_ptr<WebAudio> Open();
  ~WebAudio() override;

  Voice Start(std::shared_ptr<const engine::audio::ClipData> clip, bool loop, float volume) override;
  void Stop(Voice v) override;
  void SetVolume(Voice v, float volume) override;
  bool IsPlaying(Voice v) const override;

  // Holds every voice where it is (the page is hidden); voices that were playing still count
  // as playing meanwhile.
  void SetPaused(bool paused);

 private:
  WebAudio() = default;
  int BufferFor(const std::shared_ptr<const engine::audio::ClipData>& clip);

  // Keyed by the clip itself: a clip registered again under the same name is a new clip.
  std::map<std::shared_ptr<const engine::audio::ClipData>, int> buffers_;
  Voice next_ = 1;
  bool paused_ = false;
};

}  // namespace engine::web
