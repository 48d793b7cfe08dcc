/*
 * Advances the motion field once per frame: reads this frame's motion luma, written by the mask
 * pass, and last frame's motion state, draws into the older half of the motion pair and flips it.
 * MaskField::run must therefore come first.
 */
#include "fields/motion_field.h"

#include "fields/field_rules.h"
#include "glsl_texts.h"
#include "pass/draw_pass.h"
#include "pass/texture_units.h"

namespace fields {

namespace units = pass::units;

bool MotionField::compile(const std::string& passVertex) { return program_.compile(passVertex, glsl::fields_motion); }

void MotionField::run(const pass::FrameContext& frame, FieldTargets& t, const kit::Quad& quad,
                      const MotionSettings& s) {
  program_.use();
  program_.setFloat("sens", s.sens);
  // The decay depends on the previous frame's step.
  program_.setFloat("decay", trailDecay(s.decay, frame.previousStep));
  program_.setFloat("warm", t.motionWarmUp.warm());
  pass::drawPass(program_, quad, t.motion.older(),
                 {{units::kMotionLumaTex, t.motionLuma.texture()}, {units::kPrevTex, t.motion.newest().texture()}});
  t.motion.flip();
  t.motionWarmUp.ran();
}

}  // namespace fields
