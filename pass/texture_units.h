#pragma once
// Every sampler our programs declare, by its name, and the texture unit its texture is bound
// to. Passes name their inputs by these entries (pass/draw_pass.h) and the draw takes the unit
// from them: no other code writes a unit number. Two samplers share a unit only where no
// program declares both; a test checks every program text the system builds against this
// table.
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

// The analysis fields, input stabilisation and reveal.
inline constexpr Sampler kCoverageTex{"coverageTex", 0};
inline constexpr Sampler kSmallTex{"smallTex", 1};
inline constexpr Sampler kLargeTex{"largeTex", 2};
inline constexpr Sampler kLumaTex{"lumaTex", 3};
inline constexpr Sampler kPrevTex{"prevTex", 4};
inline constexpr Sampler kMotionLumaTex{"motionLumaTex", 5};
inline constexpr Sampler kFieldTex{"fieldTex", 6};
inline constexpr Sampler kPhysTex{"physTex", 7};
inline constexpr Sampler kPhysVTex{"physVTex", 8};
inline constexpr Sampler kGradientTex{"gradientTex", 9};
inline constexpr Sampler kNeighbourTex{"neighbourTex", 10};
inline constexpr Sampler kCurTex{"curTex", 11};
inline constexpr Sampler kHistTex{"histTex", 12};
// The upscaling copy.
inline constexpr Sampler kSrc{"src", 0};
// Debris: simulation, atlas, piece pass, tile lists and composite.
inline constexpr Sampler kFxTex{"fxTex", 0};
inline constexpr Sampler kS0Tex{"s0Tex", 1};
inline constexpr Sampler kS1Tex{"s1Tex", 2};
inline constexpr Sampler kS2Tex{"s2Tex", 3};
inline constexpr Sampler kS3Tex{"s3Tex", 4};
inline constexpr Sampler kMotionTex{"motionTex", 5};
inline constexpr Sampler kPrevAtlas{"prevAtlas", 8};
inline constexpr Sampler kAtlasTex{"atlasTex", 8};
inline constexpr Sampler kPieceTex{"pieceTex", 9};
inline constexpr Sampler kTileTex{"tileTex", 10};
}  // namespace units

// Every entry above: the framework's, then the passes'.
inline constexpr Sampler kFrameworkSamplers[] = {
    units::kInput,   units::kMask,    units::kPointTable, units::kMotion,  units::kPre,
    units::kPhys,    units::kReveal,  units::kReliefSlopes, units::kState, units::kEcho[0],
    units::kEcho[1], units::kEcho[2], units::kEcho[3],      units::kInertia,
};
inline constexpr Sampler kPassSamplers[] = {
    units::kCoverageTex, units::kSmallTex, units::kLargeTex,    units::kLumaTex,    units::kPrevTex,
    units::kMotionLumaTex, units::kFieldTex, units::kPhysTex,   units::kPhysVTex,   units::kGradientTex,
    units::kNeighbourTex, units::kCurTex,  units::kHistTex,     units::kSrc,        units::kFxTex,
    units::kS0Tex,       units::kS1Tex,    units::kS2Tex,       units::kS3Tex,      units::kMotionTex,
    units::kPrevAtlas,   units::kAtlasTex, units::kPieceTex,    units::kTileTex,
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

}  // namespace pass
