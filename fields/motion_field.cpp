#include "fields/motion_field.h"

#include "fields/field_rules.h"
#include "glsl_texts.h"
#include "pass/draw_pass.h"

namespace fields {

bool MotionField::compile(const std::string& passVertex) { return program_.compile(passVertex, glsl::fields_motion); }

void MotionField::run(const pass::FrameContext& frame, FieldTargets& t, const kit::Quad& quad, float motionSens,
                      float motionDecay) {
  program_.use();
  program_.setInt("motionLumaTex", 0);
  program_.setInt("prevTex", 1);
  program_.setFloat("sens", motionSens);
  program_.setFloat("decay", trailDecay(motionDecay, frame.previousStep));
  program_.setFloat("warm", t.motionWarmUp.warm());
  pass::drawPass(quad, t.motion.older(), {{0, t.motionLuma.texture()}, {1, t.motion.newest().texture()}});
  t.motion.flip();
  t.motionWarmUp.ran();
}

}  // namespace fields
