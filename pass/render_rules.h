#pragma once
// Size, scale and timing rules of the frame, as plain functions (no GL).
#include <cstdint>
#include <optional>

namespace pass {

constexpr int kFieldWidth = 480;
// Rows of the tallest field, that of a 1 : 4 portrait output. Taller or narrower outputs (LED
// strips, pixel-mapped columns) get this many rows too, so that field memory stays bounded.
constexpr int kFieldMaxHeight = 4 * kFieldWidth;

// Height of the analysis fields for a W x H output: 480 wide at the output's aspect ratio,
// never fewer than 16 rows nor more than kFieldMaxHeight.
int fieldHeight(int outputW, int outputH);

// Automatic render scale: outputs up to this many pixels' worth (3840 x 2160) render at full
// size, unless the scale that would bring them there is still this close to 1.
constexpr double kAutoRenderPixels = 3840.0 * 2160.0;
constexpr double kAutoScaleFull = 0.92;
// Internal render scale. `option` is the Render_Scale index ("Auto", "Full", "75%",
// "50%"; any other index counts as "Auto"); w, h the saved viewport size.
float renderScale(int option, int viewportW, int viewportH);

struct RenderSize {
  int width = 0;
  int height = 0;
};
RenderSize renderSize(int viewportW, int viewportH, float scale);
inline bool isInternalRender(float scale) { return scale < 0.999f; }

// Seconds between frames for the time-based passes, from the host time. Any finite host
// time counts, negative ones included; one that is not finite gives the default step, and
// the frame after it starts again from the default step.
class FrameStep {
 public:
  static constexpr float kDefault = 1.0f / 60.0f;
  static constexpr float kMin = 1.0f / 240.0f;
  static constexpr float kMax = 1.0f / 15.0f;
  // Called once per frame; returns and stores the new step.
  float update(double hostTime);
  float value() const { return step_; }
  // The next update starts again from the default step (targets were reallocated).
  void forgetPrevious() { previous_.reset(); }

 private:
  float step_ = kDefault;
  std::optional<double> previous_;
};

// The host's bar count as a fractional number: whole bars counted from the wraps of the
// bar phase, plus the phase.
class BeatClock {
 public:
  float update(float barPhase);
  float value() const { return bars_ + lastPhase_; }

 private:
  float bars_ = 0.0f;
  float lastPhase_ = 0.0f;
};

}  // namespace pass
