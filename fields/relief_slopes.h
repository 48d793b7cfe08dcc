#pragma once
// Studio 3D's relief slopes at field resolution (fields/relief_slopes.glsl), made on the
// frames that draw Studio 3D, into a target of its own allocated on the first of them.
#include "fields/field_targets.h"
#include "kit/lazy_program.h"
#include "kit/quad.h"
#include "kit/render_target.h"

namespace fields {

class ReliefSlopes {
 public:
  ReliefSlopes();
  // Works out this frame's slopes from the newest mask; false when they cannot be made (the
  // main pass then draws without them).
  bool run(const FieldTargets& targets, const kit::Quad& quad);
  unsigned texture() const { return target_.texture(); }
  void release();

 private:
  kit::LazyProgram program_;
  kit::RenderTarget target_;
};

}  // namespace fields
