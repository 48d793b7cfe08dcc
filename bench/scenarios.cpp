#include "bench/scenarios.h"

namespace bench {

const std::vector<Scenario>& scenarios() {
  // Material options: 7 "Gas Fire", 9 "Sparks" (Debris defaults above 0, so pieces fly);
  // 2 to 11 are the ten materials. Pieces break off the subject's silhouette, which the
  // "Full Frame" scope of the defaults does not have: with Scope "Person" and Debris at 1 the
  // moving cut-out keeps 90 to 96 of the 96 pieces alive. Render_Scale option 3 is "50%";
  // Motion_Mode option 1 ("Motion") shows the effect where the picture moves, through the
  // stabilised input and the reveal trail.
  static const std::vector<Scenario> list = {
      {"default", {}},
      {"person", {{"Scope", 1.0f}}},
      {"studio3d", {{"Studio_3D", 1.0f}}},
      {"sparks", {{"Material", 9.0f}}},
      {"gasfire", {{"Material", 7.0f}}},
      {"scale50", {{"Render_Scale", 3.0f}}},
      {"reveal", {{"Motion_Mode", 1.0f}}},
      {"cell6", {{"Cell", 6.0f}}},
      {"link3", {{"Link", 3.0f}, {"Density", 1.0f}}},
      {"pieces96", {{"Scope", 1.0f}, {"Debris", 1.0f}}, {"Material", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}},
  };
  return list;
}

Scenario withoutNetwork(const Scenario& s) {
  Scenario background = s;
  background.params.emplace_back("Density", 0.0f);
  return background;
}

}  // namespace bench
