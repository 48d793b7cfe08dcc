#pragma once
// The framework's textures as the main, pre and state programs read them: each one's sampler
// in the shader library and the texture unit it is bound to. The bindings use this table and
// nothing else; a test checks it against the samplers the assembled shader texts declare.
#include "kit/program.h"

namespace pass {

struct Sampler {
  const char* name;  // the sampler uniform
  unsigned unit;
};

namespace units {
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

// Points `sampler` of the program in use at its unit.
inline void setSampler(kit::Program& program, const Sampler& sampler) {
  program.setInt(sampler.name, static_cast<int>(sampler.unit));
}

}  // namespace pass
