#pragma once
// The declarations the kit puts ahead of an effect's assembled text, for tests that compile
// assembled texts themselves: version, output, default uniforms, the input, then one float
// uniform per parameter.
#include <string>
#include <vector>

#include "fxbase/shader_assembly.h"
#include "kit/plugin.h"

namespace testkit {

inline std::string kitLikeHeader(const std::vector<std::string>& parameters) {
  std::string h = kit::kFragmentPrelude;
  for (const std::string& p : parameters) h += "uniform float " + p + ";\n";
  return h;
}

// The parameters an effect with no parameters of its own gets, for the given switches:
// Studio_3D only when Studio 3D is offered, the four motion parameters only with the
// framework's motion.
inline std::vector<std::string> commonParameters(const fx::AssemblySwitches& s) {
  std::vector<std::string> p;
  if (s.motionReveal) p.insert(p.end(), {"Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay"});
  if (s.make3D) p.push_back("Studio_3D");
  p.insert(p.end(), {"Debris", "Collide", "Ground", "Material", "Edge_Smooth", "Inertia", "Scope",
                     "Mask_Source", "Luma_Key", "Render_Scale"});
  return p;
}

}  // namespace testkit
