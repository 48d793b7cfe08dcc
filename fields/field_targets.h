#pragma once
// Every render target at the analysis field size (480 x fieldH), allocated together.
#include "kit/render_target.h"
#include "pass/ping_pong.h"
#include "pass/warm_up.h"

namespace fields {

struct FieldTargets {
  kit::RenderTarget field;    // mask pass output, then vertical blur output
  kit::RenderTarget scratch;  // horizontal blur output
  pass::PingPong maskHistory;       // newest = maskField
  pass::PingPong motion;            // only with framework motion
  pass::PingPong phys;              // newest = physField
  pass::PingPong physV;             // shares phys's newest index
  kit::RenderTarget inertia;  // only for generic-inertia effects

  int width = 0;
  int height = 0;
  pass::WarmUp maskWarmUp, motionWarmUp, physicsWarmUp;

  // Makes sure every target exists at 480 x fieldH; false when one cannot be created (the
  // next frame tries again). Recreated targets restart their history and warm-up; the
  // caller resets what else depends on it (the previous physics time).
  bool ensure(int fieldH, bool withMotion, bool withInertia, bool* reallocated);
  void release();
  bool complete(bool withMotion, bool withInertia) const;
};

}  // namespace fields
