/*
 * Gives every program built from the effect's text the same per-frame uniforms and inputs. The
 * resolution comes in as arguments, so the same calls serve passes drawn at different sizes.
 */
#include "fxbase/effect_pass_uniforms.h"
#include "pass/texture_units.h"

namespace fx {

namespace units = pass::units;

void sendEffectPassUniforms(kit::Program& program, const pass::FrameContext& frame,
                            const kit::StandardUniforms& uniforms, float resolutionW, float resolutionH) {
  uniforms.send(program);
  program.setVec2("resolution", resolutionW, resolutionH);
  program.setVec2("maxUV", frame.maxU, frame.maxV);
  program.setVec2("fieldTexel", frame.fieldTexelX(), frame.fieldTexelY());
  program.setFloat("beatClock", frame.beatClock);
}

pass::Inputs effectPassInputs(const pass::FrameContext& frame, const FieldTextures& fields) {
  pass::Inputs inputs{{units::kInput, frame.input}, {units::kMask, fields.mask}, {units::kPhys, fields.phys}};
  // A zero motion texture leaves the motion unit out rather than binding 0.
  if (fields.motion) inputs.add(units::kMotion, fields.motion);
  return inputs;
}

}  // namespace fx
