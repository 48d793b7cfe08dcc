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

void PointTable::run(const pass::FrameContext& frame, const kit::Quad& quad, const FieldTextures& fields,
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
  sendEffectPassUniforms(program_, frame, uniforms, uniforms.width, uniforms.height);
  program_.setVec2("fxPointOrigin", static_cast<float>(layout_.originX), static_cast<float>(layout_.originY));
  // Not cleared: the draw covers every texel.
  pass::drawPass(program_, quad, target_, effectPassInputs(frame, fields));
  drawn_ = true;
}

void PointTable::prepareMain(kit::Program& main, pass::Inputs& inputs) const {
  if (!drawn_) return;
  main.setVec2("fxPointOrigin", static_cast<float>(layout_.originX), static_cast<float>(layout_.originY));
  inputs.add(units::kPointTable, target_.texture());
}

void PointTable::release() {
  program_.release();
  target_.release();
  layout_ = PointTableLayout{};
  drawn_ = false;
}

}  // namespace fx
