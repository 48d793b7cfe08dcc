#include "fxbase/effect_pass_uniforms.h"

#include "pass/texture_units.h"

namespace fx {

void sendEffectPassUniforms(kit::Program& program, const pass::FrameContext& frame, bool motion,
                            const kit::StandardUniforms& uniforms, float resolutionW, float resolutionH) {
  namespace units = pass::units;
  uniforms.send(program);
  program.setVec2("resolution", resolutionW, resolutionH);
  pass::setSampler(program, units::kInput);
  program.setVec2("maxUV", frame.maxU, frame.maxV);
  pass::setSampler(program, units::kMask);
  program.setVec2("fieldTexel", frame.fieldTexelX(), frame.fieldTexelY());
  program.setFloat("beatClock", frame.beatClock);
  if (motion) pass::setSampler(program, units::kMotion);
  pass::setSampler(program, units::kPhys);
}

}  // namespace fx
