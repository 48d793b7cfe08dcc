/*
 * Holds the frame's size, scale and timing arithmetic. Nothing here reads GL state, so each rule
 * can be tested alone.
 */
#include "pass/render_rules.h"

#include <algorithm>
#include <cmath>

namespace pass {

int fieldHeight(int outputW, int outputH) {
  const double w = std::max(outputW, 1);
  const double h = std::max(outputH, 1);
  // For 1920 x 1080 this gives 480 * 1080 / 1920 = 270 rows. For 1080 x 1920 it gives 853.3, which
  // rounds to 853.
  const double rows = std::min(static_cast<double>(kFieldWidth) * h / w, static_cast<double>(kFieldMaxHeight));
  // A 4000 x 100 output gives 12 rows, which is raised to 16.
  return std::max(16, static_cast<int>(std::lround(rows)));
}

float renderScale(int option, int viewportW, int viewportH) {
  switch (option) {
    case 1:
      return 1.0f;
    case 2:
      return 0.75f;
    case 3:
      return 0.5f;
    default:
      break;
  }
  const double pixels = static_cast<double>(viewportW) * static_cast<double>(viewportH);
  // A zero or negative size falls through to full scale.
  if (pixels > 1.0) {
    // At 7680 x 4320 the scale is sqrt(8294400 / 33177600) = 0.5. At 4000 x 2250 it is 0.96, which
    // is at least 0.92 and so gives 1.0.
    const double s = std::sqrt(kAutoRenderPixels / pixels);
    if (s < kAutoScaleFull) return static_cast<float>(s);
  }
  return 1.0f;
}

RenderSize renderSize(int viewportW, int viewportH, float scale) {
  // At a scale of 0.5, 1920 x 1080 renders at 960 x 540. Neither side is ever below 16.
  return {std::max(16, static_cast<int>(std::lroundf(static_cast<float>(viewportW) * scale))),
          std::max(16, static_cast<int>(std::lroundf(static_cast<float>(viewportH) * scale)))};
}

float FrameStep::update(double hostTime) {
  const bool finite = std::isfinite(hostTime);
  // The first frame, and any time that is not later than the previous one, gives the default step.
  if (finite && previous_ && hostTime > *previous_) {
    // Clamped in double: the difference of two extreme times is no float.
    step_ = static_cast<float>(std::clamp(hostTime - *previous_, static_cast<double>(kMin), static_cast<double>(kMax)));
  } else {
    step_ = kDefault;
  }
  // A time that is not finite clears the stored time, so the next frame starts again from the
  // default step.
  previous_ = finite ? std::optional<double>(hostTime) : std::nullopt;
  return step_;
}

float BeatClock::update(float barPhase) {
  if (!std::isfinite(barPhase)) barPhase = 0.0f;
  // A drop of more than half a bar counts as a wrap. From 0.95 to 0.05 one bar is added, and
  // value() becomes 1.05.
  if (barPhase < lastPhase_ - 0.5f) bars_ += 1.0f;
  lastPhase_ = barPhase;
  return value();
}

}  // namespace pass
