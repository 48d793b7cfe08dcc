#include "fxbase/point_table.h"

#include "fxbase/effect_pass_uniforms.h"
#include "kit/gl.h"
#include "pass/draw_pass.h"
#include "pass/texture_units.h"

namespace fx {

namespace units = pass::units;

bool PointTable::compile(const std::string& vertex, const std::string& fragment) {
  return program_.compile(vertex, fragment);
}

void PointTable::run(const pass::FrameContext& frame, const kit::Quad& quad, const PointTableInputs& inputs,
                     const kit::StandardUniforms& uniforms, float cell) {
  drawn_ = false;
  if (!config_.enabled || !program_.valid()) return;
  const PointTableLayout layout = pointTableLayout(uniforms.width, uniforms.height, cell, config_.referenceHeight);
  if (!target_.valid() || layout.width != target_.width() || layout.height != target_.height()) {
    // Full floats: the entries must come back exactly as fxPoint computed them.
    if (!target_.create(layout.width, layout.height, GL_RGBA32F)) {
      target_.release();
      return;
    }
  }
  layout_ = layout;
  program_.use();
  sendEffectPassUniforms(program_, frame, inputs.motionTexture != 0, uniforms, uniforms.width, uniforms.height);
  program_.setVec2("fxPointOrigin", static_cast<float>(layout_.originX), static_cast<float>(layout_.originY));
  // Not cleared: the draw covers every texel.
  pass::drawPass(quad, target_,
                 {{units::kInput.unit, frame.input},
                  {units::kMask.unit, inputs.maskTexture},
                  {units::kMotion.unit, inputs.motionTexture},
                  {units::kPhys.unit, inputs.physTexture}});
  drawn_ = true;
}

void PointTable::bindForMain(kit::Program& main) {
  bound_ = drawn_;
  if (!bound_) return;
  pass::setSampler(main, units::kPointTable);
  main.setVec2("fxPointOrigin", static_cast<float>(layout_.originX), static_cast<float>(layout_.originY));
  pass::bindTextures({{units::kPointTable.unit, target_.texture()}});
}

void PointTable::unbindForMain() {
  if (bound_) pass::unbindTextures({{units::kPointTable.unit, 0}});
  bound_ = false;
}

void PointTable::release() {
  program_.release();
  target_.release();
  layout_ = PointTableLayout{};
  drawn_ = bound_ = false;
}

}  // namespace fx
