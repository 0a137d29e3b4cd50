// One layer evaluated at a moment, as the "sample" action records it.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "pf_effect.h"

namespace svhost {

// Each transform stream after its expression, the world matrix (row-major,
// acting on column vectors), where the anchor point lands, and the opacity.
struct LayerSample {
  std::string layer;
  A_long id = 0;
  double time = 0.0;
  std::vector<std::pair<std::string, std::vector<double>>> values;
  std::array<double, 16> worldMatrix{};
  std::array<double, 3> worldPosition{};
  double opacity = 100.0;
};

} // namespace svhost
