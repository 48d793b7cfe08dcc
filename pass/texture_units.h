#pragma once
// Every sampler our programs declare and the texture unit its texture is bound to. Passes
// name their inputs by sampler (pass/draw_pass.h) and the draw takes the unit from here: no
// other code writes a unit number. Two samplers share a unit only where no program declares
// both; a test checks every program text the system builds against this table.
#include <cstring>
#include <iterator>

#include "kit/gl_state.h"

namespace pass {

struct Sampler {
  const char* name;  // the sampler uniform
  unsigned unit;
};

namespace units {
// The framework's textures as the main, pre, state and point programs read them.
inline constexpr Sampler kInput{"inputTexture", 0};
inline constexpr Sampler kMask{"maskField", 1};
inline constexpr Sampler kPointTable{"fxPointTable", 2};
inline constexpr Sampler kMotion{"motionField", 3};
inline constexpr Sampler kPre{"preTex", 4};
inline constexpr Sampler kPhys{"physField", 5};
inline constexpr Sampler kReveal{"revealField", 6};
inline constexpr Sampler kReliefSlopes{"reliefSlopes", 7};
inline constexpr Sampler kState{"stateTex", 8};
inline constexpr Sampler kEcho[] = {{"echoTex0", 9}, {"echoTex1", 10}, {"echoTex2", 11}, {"echoTex3", 12}};
inline constexpr Sampler kInertia{"inertiaField", 15};
}  // namespace units

// Every entry above.
inline constexpr Sampler kFrameworkSamplers[] = {
    units::kInput,   units::kMask,    units::kPointTable, units::kMotion,  units::kPre,
    units::kPhys,    units::kReveal,  units::kReliefSlopes, units::kState, units::kEcho[0],
    units::kEcho[1], units::kEcho[2], units::kEcho[3],      units::kInertia,
};

// The samplers of the analysis passes, the copies and the debris programs.
inline constexpr Sampler kPassSamplers[] = {
    // analysis fields, input stabilisation and reveal
    {"coverageTex", 0}, {"smallTex", 1}, {"largeTex", 2}, {"lumaTex", 3}, {"prevTex", 4}, {"motionLumaTex", 5},
    {"fieldTex", 6}, {"physTex", 7}, {"physVTex", 8}, {"gradientTex", 9}, {"neighbourTex", 10}, {"curTex", 11},
    {"histTex", 12},
    // the upscaling copy
    {"src", 0},
    // debris: simulation, atlas, piece pass, tile lists and composite
    {"fxTex", 0}, {"s0Tex", 1}, {"s1Tex", 2}, {"s2Tex", 3}, {"s3Tex", 4}, {"motionTex", 5}, {"prevAtlas", 8},
    {"atlasTex", 8}, {"pieceTex", 9}, {"tileTex", 10},
};

namespace detail {
constexpr bool unitsGuarded(const Sampler* first, const Sampler* last) {
  for (; first != last; ++first) {
    if (first->unit >= kit::kTextureUnitsUsed) return false;
  }
  return true;
}
}  // namespace detail
// The kit's host state guard saves and restores only these units.
static_assert(detail::unitsGuarded(std::begin(kFrameworkSamplers), std::end(kFrameworkSamplers)) &&
                  detail::unitsGuarded(std::begin(kPassSamplers), std::end(kPassSamplers)),
              "every unit is one the kit's host state guard covers");

// The table's entry for sampler `name`, or null when it has none.
inline const Sampler* findSampler(const char* name) {
  for (const Sampler& s : kFrameworkSamplers) {
    if (std::strcmp(s.name, name) == 0) return &s;
  }
  for (const Sampler& s : kPassSamplers) {
    if (std::strcmp(s.name, name) == 0) return &s;
  }
  return nullptr;
}

}  // namespace pass
