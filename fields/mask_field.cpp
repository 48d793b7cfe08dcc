#include "fields/mask_field.h"

#include "fields/field_rules.h"
#include "glsl_texts.h"
#include "pass/draw_pass.h"

namespace fields {

bool MaskField::compileMaskAndBlur(const std::string& passVertex) {
  return mask_.compile(passVertex, glsl::fields_mask) &&
         blurHorizontal_.compile(passVertex, glsl::fields_blur_horizontal) &&
         blurVertical_.compile(passVertex, glsl::fields_blur_vertical);
}

bool MaskField::compileSmoothing(const std::string& passVertex) {
  return smoothing_.compile(passVertex, glsl::fields_mask_smoothing);
}

void MaskField::run(const pass::FrameContext& frame, FieldTargets& t, const kit::Quad& quad, const MaskSettings& s) {
  const int w4 = t.coverage.width(), h = t.coverage.height();

  // The motion pass reads this frame's luma from here when motion is on.
  if (t.motionLuma.valid()) {
    outputs_.bind({t.coverage.texture(), t.luma.texture(), t.motionLuma.texture()});
  } else {
    outputs_.bind({t.coverage.texture(), t.luma.texture()});
  }
  mask_.use();
  mask_.setInt("inputTexture", 0);
  mask_.setVec2("maxUV", frame.maxU, frame.maxV);
  mask_.setVec2("fieldTexel", frame.fieldTexelX(), frame.fieldTexelY());
  mask_.setFloat("maskMode", s.maskMode);
  mask_.setFloat("lumaKey", s.lumaKey);
  pass::drawPass(quad, outputs_.framebuffer(), 0, 0, w4, h, {{0, frame.input}});

  outputs_.bind({t.smallBlurH.texture(), t.largeBlurH.texture()});
  blurHorizontal_.use();
  blurHorizontal_.setInt("coverageTex", 0);
  pass::drawPass(quad, outputs_.framebuffer(), 0, 0, w4, h, {{0, t.coverage.texture()}});

  outputs_.bind({t.smallBlur.texture(), t.largeBlur.texture()});
  blurVertical_.use();
  blurVertical_.setInt("smallTex", 0);
  blurVertical_.setInt("largeTex", 1);
  pass::drawPass(quad, outputs_.framebuffer(), 0, 0, w4, h, {{0, t.smallBlurH.texture()}, {1, t.largeBlurH.texture()}});

  smoothing_.use();
  smoothing_.setInt("coverageTex", 0);
  smoothing_.setInt("smallTex", 1);
  smoothing_.setInt("largeTex", 2);
  smoothing_.setInt("lumaTex", 3);
  smoothing_.setInt("prevTex", 4);
  smoothing_.setFloat("amin", maskSmoothingRate(s.edgeSmooth, frame.previousStep));
  smoothing_.setFloat("warm", t.maskWarmUp.warm());
  pass::drawPass(quad, t.maskHistory.older(),
           {{0, t.coverage.texture()},
            {1, t.smallBlur.texture()},
            {2, t.largeBlur.texture()},
            {3, t.luma.texture()},
            {4, t.maskHistory.newest().texture()}});
  t.maskHistory.flip();
  t.maskWarmUp.ran();
}

void MaskField::release() {
  mask_.release();
  blurHorizontal_.release();
  blurVertical_.release();
  smoothing_.release();
  outputs_.release();
}

}  // namespace fields
