// Layers by number; names for the ones the game uses.
#pragma once

#include <string>
#include <string_view>

namespace engine {

namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kUI = 5;
inline constexpr int kPlayerFire = 8;
// -1 for an unknown name.
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
}  // namespace layers

}  // namespace engine
