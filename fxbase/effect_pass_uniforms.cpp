#include "fxbase/effect_pass_uniforms.h"

namespace fx {

void sendEffectPassUniforms(kit::Program& program, const pass::FrameContext& frame,
                            const kit::StandardUniforms& uniforms, float resolutionW, float resolutionH) {
  uniforms.send(program);
  program.setVec2("resolution", resolutionW, resolutionH);
  program.setVec2("maxUV", frame.maxU, frame.maxV);
  program.setVec2("fieldTexel", frame.fieldTexelX(), frame.fieldTexelY());
  program.setFloat("beatClock", frame.beatClock);
}

pass::Inputs effectPassInputs(const pass::FrameContext& frame, const FieldTextures& fields) {
  pass::Inputs inputs{{"inputTexture", frame.input}, {"maskField", fields.mask}, {"physField", fields.phys}};
  if (fields.motion) inputs.add("motionField", fields.motion);
  return inputs;
}

}  // namespace fx
