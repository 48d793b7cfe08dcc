/*
 * Turns the mask and motion settings and the frame step into the values and switches the field
 * passes use. Rates are raised to 60 times the step so blends act alike at any frame rate.
 * updateStabiliserActivity keeps the stabiliser's state and restarts its warm-ups when stabilising
 * or revealing starts.
 */
#include "fields/field_rules.h"

#include <algorithm>
#include <cmath>

#include "pass/activity_rules.h"

namespace fields {
namespace {

// Blends are written as base ^ (60 * step) so they act per sixtieth of a second whatever
// the frame rate; the power is taken in double precision.
float perSixtieth(float base, float frameStep) {
  // E.g. base 0.5 at a step of 1/30 gives 0.5^2 = 0.25, the same as two steps of 1/60.
  return static_cast<float>(std::pow(static_cast<double>(base), 60.0 * static_cast<double>(frameStep)));
}

// Edge_Smooth at or below 0.001 switches the edge smoothing off.
bool smoothingOn(float edgeSmooth) { return edgeSmooth > 0.001f; }

}  // namespace

// Scope 0 gives mode 2 whatever the mask source.
float maskModeFor(int maskSource, int scope) { return scope == 0 ? 2.0f : static_cast<float>(maskSource); }

// A NaN rate fails the comparison and gives false.
bool wideBlurNearOne(float maskMode, float smoothingRate) { return maskMode == 2.0f && smoothingRate >= 0.0f; }

float maskSmoothingRate(float edgeSmooth, float frameStep) {
  // Edge_Smooth at 0.001 or less gives 1 without taking the power.
  return smoothingOn(edgeSmooth) ? stabiliserRate(edgeSmooth, frameStep) : 1.0f;
}

float stabiliserRate(float edgeSmooth, float frameStep) {
  // E.g. Edge_Smooth 0.5 at a step of 1/60: base 0.45, rate 0.55; at 1/30 the rate is 1 - 0.2025 =
  // 0.7975.
  const float base = 0.9f * edgeSmooth;
  return static_cast<float>(1.0 - std::pow(static_cast<double>(base), 60.0 * static_cast<double>(frameStep)));
}

float trailDecay(float motionDecay, float frameStep) {
  // Written so that a NaN from the host also lands on 0 (no trail).
  const float d = motionDecay > 0.0f ? std::min(motionDecay, 0.999f) : 0.0f;
  return perSixtieth(d, frameStep);
}

// motionSens 0 gives 0.14 and 1 gives 0.03; a higher sensitivity lowers the threshold.
float revealThreshold(float motionSens) { return 0.14f - 0.11f * motionSens; }

float inertiaAspectYX(int viewportW, int viewportH) {
  // The width is at least 1, so a zero-width viewport cannot divide by zero.
  return static_cast<float>(viewportH) / static_cast<float>(std::max(1, viewportW));
}

pass::PixelSize stabilisedSize(int inputHardwareW, int inputHardwareH, bool internalRender,
                               pass::PixelSize renderSize) {
  // Each side is at least 1 and, with internal rendering, at most the render size; e.g. 3840x2160
  // input at a 1920x1080 render gives 1920x1080.
  pass::PixelSize s{std::max(1, inputHardwareW), std::max(1, inputHardwareH)};
  if (internalRender) {
    s.width = std::min(s.width, renderSize.width);
    s.height = std::min(s.height, renderSize.height);
  }
  return s;
}

bool revealRuns(const std::optional<MotionSettings>& motion) {
  return motion && pass::revealRuns(static_cast<float>(motion->mode), motion->amount);
}

StabiliserWants stabiliserWants(const MaskSettings& mask, const std::optional<MotionSettings>& motion) {
  StabiliserWants w;
  w.reveal = revealRuns(motion);
  // Scope 0 never stabilises, whatever Edge_Smooth says.
  w.stabilise = mask.scope != 0 && smoothingOn(mask.edgeSmooth);
  return w;
}

void updateStabiliserActivity(const StabiliserWants& wants, StabiliserActivity& activity,
                              pass::WarmUp& stabiliserWarmUp, pass::WarmUp& revealWarmUp) {
  // When nothing is wanted both flags reset, so the next want restarts the warm-ups.
  if (!wants.any()) {
    activity = StabiliserActivity{};
    return;
  }
  // Starting from idle restarts both warm-ups; reveal turning on while stabilising restarts only
  // its own.
  if (!activity.stabilising) {
    stabiliserWarmUp.restart();
    revealWarmUp.restart();
  }
  if (wants.reveal && !activity.revealing) revealWarmUp.restart();
  // stabilising stays true while anything is wanted, even reveal alone.
  activity.stabilising = true;
  activity.revealing = wants.reveal;
}

}  // namespace fields
