#pragma once
// The time an effect sees inside OBS. OBS ticks every source once per video frame with the
// seconds since the last tick, drawn or not, and may draw one source several times in a video
// frame (the preview and the program, a projector, the same source in two scenes).
//
// The clock starts at 0 on the first drawn frame and advances on the first draw after a tick,
// by that tick's seconds; further draws before the next tick belong to the same frame. While
// the filter is not drawn (its source hidden, or in no visible scene) ticks count for nothing:
// shown again, the effect sees one ordinary frame step, not a jump over the hidden time, so
// its frame step and everything that follows it over time carry on smoothly.
//
// OBS ticks on its graphics thread; a frontend may draw the source from another thread with
// the graphics context entered, so the clock takes a lock.
#include <cstdint>
#include <mutex>

namespace obsfx {

class FilterClock {
 public:
  struct Frame {
    bool isNew = false;  // the first draw since the last tick: the effect draws a new frame
    double time = 0;     // seconds: the host time of this frame
  };

  // OBS's video tick: seconds since the previous video frame. Values that are not finite or
  // are negative count as 0.
  void tick(float seconds);
  // A draw of the filter.
  Frame draw();

 private:
  std::mutex mutex_;
  double time_ = 0;
  double lastTick_ = 0;  // seconds of the newest tick not yet drawn
  bool ticked_ = true;   // a tick arrived since the last draw (the first draw is always new)
  bool drawn_ = false;   // a frame has been drawn
};

}  // namespace obsfx
