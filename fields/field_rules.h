#pragma once
// The CPU side of the analysis passes: the uniform values and the decisions the pipeline
// makes around them. No GL here.
#include <optional>

#include "fields/field_settings.h"
#include "pass/pixel_size.h"
#include "pass/warm_up.h"

namespace fields {

// Mask pass: the mask mode (0 alpha, 1 luma key, 2 whole frame): the whole frame is the
// subject when the scope is not a person.
float maskModeFor(int maskSource, int scope);

// Whether this frame's mask pass leaves the wide blur at 0.88 or more on every field texel:
// in mask mode 2 (the whole frame) every coverage texel, and so every blur, is 1, and one smoothing step
// at a rate of 0 or more takes any earlier value 1 - d (d in [0, 1]) to at least
// 1 - d (1 - smoothstep(0.06, 0.35, d)), whose least value is 0.884 (d near 0.15).
bool wideBlurNearOne(float maskMode, float smoothingRate);

// Rate at which the mask smoothing blends small changes in, per frame. Edge_Smooth at or
// below 0.001 switches the smoothing off (rate 1). `frameStep` in seconds.
float maskSmoothingRate(float edgeSmooth, float frameStep);
// The same rate for the stabiliser's alpha, with no off switch: 0 gives 1 anyway.
float stabiliserRate(float edgeSmooth, float frameStep);

// Per-frame fade of the motion and reveal trails from Motion_Decay (clamped to [0, 0.999]).
float trailDecay(float motionDecay, float frameStep);

// Change threshold of the reveal pass from Motion_Sens.
float revealThreshold(float motionSens);

// Inertia filter: makes its tap disc round on a viewport of this size.
float inertiaAspectYX(int viewportW, int viewportH);

// Size of the stabilised input: the input's allocated size (so maxUV stays valid), no
// larger than the render size when the main program renders at a reduced size.
pass::PixelSize stabilisedSize(int inputHardwareW, int inputHardwareH, bool internalRender, pass::PixelSize renderSize);

// Whether the motion reveal runs: only with the framework's motion controls, by its rule
// (pass/activity_rules.h).
bool revealRuns(const std::optional<MotionSettings>& motion);

// Which of the stabilising and reveal passes the parameters ask for: the reveal pass where
// the reveal runs, the stabiliser for a person with edge smoothing on.
struct StabiliserWants {
  bool stabilise = false;
  bool reveal = false;
  bool any() const { return stabilise || reveal; }
};
StabiliserWants stabiliserWants(const MaskSettings& mask, const std::optional<MotionSettings>& motion);

// What carries from frame to frame so that both passes restart their warm-up after a pause.
struct StabiliserActivity {
  bool stabilising = false;
  bool revealing = false;
};

// Updates the activity flags for this frame's wants; a pass that starts again after a
// pause restarts its warm-up. The stabiliser runs whenever anything is wanted (the reveal
// compares stabilised frames).
void updateStabiliserActivity(const StabiliserWants& wants, StabiliserActivity& activity,
                              pass::WarmUp& stabiliserWarmUp, pass::WarmUp& revealWarmUp);

}  // namespace fields
