/*
 * Builds the smoothed subject mask each frame in four draws. The mask pass writes coverage and
 * luma, plus motion luma when that target exists, into packed targets holding four field texels
 * per texel; a horizontal and a vertical pass then make a small and a large blur from the
 * coverage; the smoothing pass blends all of these with last frame's mask into maskHistory. One
 * OutputSet is rebound before each multi-target draw, and the packed draws use the packed targets'
 * viewport.
 */
#include "fields/mask_field.h"

#include "fields/field_rules.h"
#include "glsl_texts.h"
#include "pass/draw_pass.h"
#include "pass/texture_units.h"

namespace fields {

namespace units = pass::units;

bool MaskField::compileMaskAndBlur(const std::string& passVertex) {
  return mask_.compile(passVertex, glsl::fields_mask) &&
         blurHorizontal_.compile(passVertex, glsl::fields_blur_horizontal) &&
         blurVertical_.compile(passVertex, glsl::fields_blur_vertical);
}

bool MaskField::compileSmoothing(const std::string& passVertex) {
  return smoothing_.compile(passVertex, glsl::fields_mask_smoothing);
}

void MaskField::run(const pass::FrameContext& frame, FieldTargets& t, const kit::Quad& quad, const MaskSettings& s) {
  // The motion pass reads this frame's luma from here when motion is on.
  if (t.motionLuma.valid()) {
    // motionLuma exists only when the targets were ensured with motion.
    outputs_.bind({t.coverage.texture(), t.luma.texture(), t.motionLuma.texture()});
  } else {
    outputs_.bind({t.coverage.texture(), t.luma.texture()});
  }
  // The mask targets before smoothing hold four field texels per texel.
  const pass::Viewport packed{0, 0, t.coverage.width(), t.coverage.height()};
  mask_.use();
  mask_.setVec2("maxUV", frame.maxU, frame.maxV);
  mask_.setVec2("fieldTexel", frame.fieldTexelX(), frame.fieldTexelY());
  // Scope 0 (Full Frame) gives mode 2, so the whole frame counts as subject whatever the mask
  // source.
  mask_.setFloat("maskMode", maskModeFor(s.maskSource, s.scope));
  mask_.setFloat("lumaKey", s.lumaKey);
  pass::drawPass(mask_, quad, outputs_.framebuffer(), packed, {{units::kInput, frame.input}});

  // The horizontal pass reads only coverage and writes both blur widths at once.
  outputs_.bind({t.smallBlurH.texture(), t.largeBlurH.texture()});
  blurHorizontal_.use();
  pass::drawPass(blurHorizontal_, quad, outputs_.framebuffer(), packed,
                 {{units::kCoverageTex, t.coverage.texture()}});

  outputs_.bind({t.smallBlur.texture(), t.largeBlur.texture()});
  blurVertical_.use();
  pass::drawPass(blurVertical_, quad, outputs_.framebuffer(), packed,
                 {{units::kSmallTex, t.smallBlurH.texture()}, {units::kLargeTex, t.largeBlurH.texture()}});

  smoothing_.use();
  // Edge_Smooth at 0 gives rate 1, so the newest mask passes through unsmoothed.
  smoothing_.setFloat("amin", maskSmoothingRate(s.edgeSmooth, frame.previousStep));
  smoothing_.setFloat("warm", t.maskWarmUp.warm());
  // Draws into the older half while reading last frame's mask; after the flip the newest half is
  // this frame's mask, which physics and the relief slopes read.
  pass::drawPass(smoothing_, quad, t.maskHistory.older(),
                 {{units::kCoverageTex, t.coverage.texture()},
                  {units::kSmallTex, t.smallBlur.texture()},
                  {units::kLargeTex, t.largeBlur.texture()},
                  {units::kLumaTex, t.luma.texture()},
                  {units::kPrevTex, t.maskHistory.newest().texture()}});
  t.maskHistory.flip();
  // Marked after the draw, so this frame's warm value is the one from before it.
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
