#include "fields/mask_field.h"

#include "fields/field_rules.h"
#include "glsl_texts.h"
#include "pass/draw_pass.h"

namespace fields {

bool MaskField::compileMaskAndBlur(const std::string& passVertex) {
  return mask_.compile(passVertex, glsl::fields_mask) && blur_.compile(passVertex, glsl::fields_blur);
}

bool MaskField::compileSmoothing(const std::string& passVertex) {
  return smoothing_.compile(passVertex, glsl::fields_mask_smoothing);
}

void MaskField::run(const pass::FrameContext& frame, FieldTargets& t, const kit::Quad& quad, const MaskSettings& s) {
  const float tx = frame.fieldTexelX(), ty = frame.fieldTexelY();

  mask_.use();
  mask_.setInt("inputTexture", 0);
  mask_.setVec2("maxUV", frame.maxU, frame.maxV);
  mask_.setVec2("fieldTexel", tx, ty);
  mask_.setFloat("maskMode", s.maskMode);
  mask_.setFloat("lumaKey", s.lumaKey);
  pass::drawPass(quad, t.field, {{0, frame.input}});

  blur_.use();
  blur_.setInt("src", 0);
  blur_.setVec2("dir", tx, 0.0f);
  blur_.setFloat("passIndex", 0.0f);
  pass::drawPass(quad, t.scratch, {{0, t.field.texture()}});
  blur_.setVec2("dir", 0.0f, ty);
  blur_.setFloat("passIndex", 1.0f);
  pass::drawPass(quad, t.field, {{0, t.scratch.texture()}});

  smoothing_.use();
  smoothing_.setInt("curTex", 0);
  smoothing_.setInt("prevTex", 1);
  smoothing_.setFloat("amin", maskSmoothingRate(s.edgeSmooth, frame.previousStep));
  smoothing_.setFloat("warm", t.maskWarmUp.warm());
  pass::drawPass(quad, t.maskHistory.older(), {{0, t.field.texture()}, {1, t.maskHistory.newest().texture()}});
  t.maskHistory.flip();
  t.maskWarmUp.ran();
}

void MaskField::release() {
  mask_.release();
  blur_.release();
  smoothing_.release();
}

}  // namespace fields
