#include "fields/field_targets.h"

#include "kit/gl.h"
#include "kit/scoped.h"
#include "pass/render_rules.h"

namespace fields {

bool FieldTargets::complete(bool withMotion, bool withInertia) const {
  return field.valid() && scratch.valid() && maskHistory.valid() && (!withMotion || motion.valid()) &&
         phys.valid() && physV.valid() && (!withInertia || inertia.valid());
}

bool FieldTargets::ensure(int fieldH, bool withMotion, bool withInertia, bool* reallocated) {
  *reallocated = false;
  if (width == pass::kFieldWidth && height == fieldH && complete(withMotion, withInertia)) return true;

  kit::ScopedViewport keepViewport;
  release();
  *reallocated = true;
  const int w = pass::kFieldWidth;
  bool ok = field.create(w, fieldH, GL_RGBA16F) && scratch.create(w, fieldH, GL_RGBA16F) &&
            maskHistory.create(w, fieldH, GL_RGBA16F);
  maskWarmUp.restart();
  if (ok && withMotion) {
    ok = motion.create(w, fieldH, GL_RGBA16F);
    if (ok) motion.clear(0, 0, 0, 0);
    motionWarmUp.restart();
  }
  if (ok) {
    ok = phys.create(w, fieldH, GL_RGBA16F) && physV.create(w, fieldH, GL_RGBA16F) &&
         (!withInertia || inertia.create(w, fieldH, GL_RGBA16F));
    if (ok) {
      phys.clear(0, 0, 0, 0);
      physV.clear(0, 0, 0, 0);
    }
    physicsWarmUp.restart();
  }
  if (!ok) {
    release();
    return false;
  }
  width = w;
  height = fieldH;
  return true;
}

void FieldTargets::release() {
  field.release();
  scratch.release();
  maskHistory.release();
  motion.release();
  phys.release();
  physV.release();
  inertia.release();
  width = 0;
  height = 0;
}

}  // namespace fields
