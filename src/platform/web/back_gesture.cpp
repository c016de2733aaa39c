#include "platform/web/back_gesture.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, twinorbs_back_listen, (), {
  Module.twinorbsBacks = 0;
  history.pushState({twinorbs : true}, "");
  window.addEventListener("popstate", () => {
    Module.twinorbsBacks++;
    history.pushState({twinorbs : true}, "");
  });
});

EM_JS(int, twinorbs_back_take, (), {
  const backs = Module.twinorbsBacks;
  Module.twinorbsBacks = 0;
  return backs;
});
// clang-format on

namespace engine::web {

BackGesture::BackGesture() { twinorbs_back_listen(); }

void BackGesture::Input(engine::Engine& e) {
  for (int backs = twinorbs_back_take(); backs > 0; --backs) {
    engine::InputEvent back;
    back.kind = engine::InputEvent::Kind::BackKey;
    e.input().Apply(back);
  }
}

}  // namespace engine::web
