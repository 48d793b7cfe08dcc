#pragma once
// Every render target at the analysis field size (480 x fieldH), allocated together.
#include "kit/render_target.h"
#include "pass/ping_pong.h"
#include "pass/render_rules.h"
#include "pass/warm_up.h"

namespace fields {

// Field texels per texel of the mask targets before smoothing.
constexpr int kMaskTexelsPerTexel = 4;
static_assert(pass::kFieldWidth % kMaskTexelsPerTexel == 0, "the mask targets hold whole rows of the field");

// Border of the physics gradient targets: the physics window reaches 3 texels beyond a
// texel, and linear filtering one more.
constexpr int kPhysicsBorder = 4;

struct FieldTargets {
  // This frame's mask before smoothing, four field texels side by side per texel
  // (pass::kFieldWidth / 4 x fieldH): mask pass, horizontal and vertical blur outputs.
  kit::RenderTarget coverage, luma;
  kit::RenderTarget smallBlurH, largeBlurH;
  kit::RenderTarget smallBlur, largeBlur;
  kit::RenderTarget motionLuma;  // mask pass, 32-bit float, for the motion pass; with motion only
  pass::PingPong maskHistory;       // newest = maskField
  pass::PingPong motion;            // only with framework motion
  pass::PingPong phys;              // newest = physField
  pass::PingPong physV;             // shares phys's newest index
  kit::RenderTarget inertia;  // only for generic-inertia effects
  // Inputs of the physics window, made each frame by the gradient pass (32-bit float, the
  // field size plus kPhysicsBorder texels on every side).
  kit::RenderTarget gradient, neighbour;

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
