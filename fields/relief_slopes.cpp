/*
 * Works out relief slopes from the newest mask into a 32-bit float target of the field's size,
 * allocated on the first call and recreated when the field size changes; false when the lazy
 * program is not ready or allocation fails.
 */
#include "fields/relief_slopes.h"

#include "glsl_texts.h"
#include "kit/gl.h"
#include "pass/draw_pass.h"
#include "pass/texture_units.h"

namespace fields {

namespace units = pass::units;

ReliefSlopes::ReliefSlopes() : program_(glsl::pass_quad_vertex, glsl::fields_relief_slopes) {}

bool ReliefSlopes::run(const FieldTargets& targets, const kit::Quad& quad) {
  if (!program_.ready()) return false;
  // Recreated on any size change or when the target is invalid.
  if (target_.width() != targets.width || target_.height() != targets.height || !target_.valid()) {
    if (!target_.create(targets.width, targets.height, GL_RGBA32F)) return false;
  }
  kit::Program& program = program_.program();
  program.use();
  pass::drawPass(program, quad, target_, {{units::kFieldTex, targets.maskHistory.newest().texture()}});
  return true;
}

void ReliefSlopes::release() {
  program_.release();
  target_.release();
}

}  // namespace fields
