#include "bench/scenarios.h"

namespace bench {

const std::vector<Scenario>& scenarios() {
  // Material options: 7 "Gas Fire", 9 "Sparks" (Debris defaults above 0, so pieces fly).
  // Render_Scale option 3 is "50%"; Scope option 1 is "Person".
  static const std::vector<Scenario> list = {
      {"default", {}},
      {"person", {{"Scope", 1.0f}}},
      {"studio3d", {{"Studio_3D", 1.0f}}},
      {"sparks", {{"Material", 9.0f}}},
      {"gasfire", {{"Material", 7.0f}}},
      {"scale50", {{"Render_Scale", 3.0f}}},
  };
  return list;
}

}  // namespace bench
