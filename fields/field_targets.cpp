/*
 * Allocates the analysis field's targets as one set and frees them together, so a successful
 * ensure leaves every target the current options need at pass::kFieldWidth x fieldH. ensure takes
 * a fast path when the size matches and the set is complete; otherwise it releases and recreates
 * everything, restarts the warm-ups of the passes it rebuilt and zeroes the motion and physics
 * state. Any failed creation releases the whole set and returns false.
 */
#include "fields/field_targets.h"

#include "kit/gl.h"
#include "kit/scoped.h"
#include "pass/render_rules.h"

namespace fields {

// Optional targets count only when asked for, so a set built without motion becomes incomplete
// once motion is switched on, and ensure rebuilds it.
bool FieldTargets::complete(bool withMotion, bool withInertia) const {
  return coverage.valid() && luma.valid() && smallBlurH.valid() && largeBlurH.valid() && smallBlur.valid() &&
         largeBlur.valid() && maskHistory.valid() && (!withMotion || (motion.valid() && motionLuma.valid())) &&
         phys.valid() && physV.valid() && (!withInertia || inertia.valid()) && gradient.valid() && neighbour.valid();
}

bool FieldTargets::ensure(int fieldH, bool withMotion, bool withInertia, bool* reallocated) {
  *reallocated = false;
  if (width == pass::kFieldWidth && height == fieldH && complete(withMotion, withInertia)) return true;

  kit::ScopedViewport keepViewport;
  // Everything is recreated, including targets that were still valid, so all of them share one
  // size.
  release();
  *reallocated = true;
  const int w = pass::kFieldWidth;
  // Each mask texel packs four field texels: 480 / 4 = 120 texels per row.
  const int w4 = w / kMaskTexelsPerTexel;
  bool ok = coverage.create(w4, fieldH, GL_RGBA16F) && luma.create(w4, fieldH, GL_RGBA16F) &&
            smallBlurH.create(w4, fieldH, GL_RGBA16F) && largeBlurH.create(w4, fieldH, GL_RGBA16F) &&
            smallBlur.create(w4, fieldH, GL_RGBA16F) && largeBlur.create(w4, fieldH, GL_RGBA16F) &&
            maskHistory.create(w, fieldH, GL_RGBA16F);
  // Restarted whether or not creation succeeded.
  maskWarmUp.restart();
  if (ok && withMotion) {
    ok = motion.create(w, fieldH, GL_RGBA16F) && motionLuma.create(w4, fieldH, GL_RGBA32F);
    // Motion starts from zero so the first frame reads no earlier motion.
    if (ok) motion.clear(0, 0, 0, 0);
    motionWarmUp.restart();
  }
  if (ok) {
    // The gradient and neighbour targets get kPhysicsBorder texels on every side: 480 + 2 * 4 =
    // 488 wide.
    ok = phys.create(w, fieldH, GL_RGBA16F) && physV.create(w, fieldH, GL_RGBA16F) &&
         (!withInertia || inertia.create(w, fieldH, GL_RGBA16F)) &&
         gradient.create(w + 2 * kPhysicsBorder, fieldH + 2 * kPhysicsBorder, GL_RGBA32F) &&
         neighbour.create(w + 2 * kPhysicsBorder, fieldH + 2 * kPhysicsBorder, GL_RGBA32F);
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
  // Recorded only on success, because the fast path trusts these values.
  width = w;
  height = fieldH;
  return true;
}

void FieldTargets::release() {
  for (kit::RenderTarget* t : {&coverage, &luma, &smallBlurH, &largeBlurH, &smallBlur, &largeBlur, &motionLuma}) {
    t->release();
  }
  maskHistory.release();
  motion.release();
  phys.release();
  physV.release();
  inertia.release();
  gradient.release();
  neighbour.release();
  // Zero size makes the next ensure take the slow path.
  width = 0;
  height = 0;
}

}  // namespace fields
