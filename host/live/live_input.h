#pragma once
// The live host's input: frames picked by host time at the input's rate, a video or a cut-out
// slide starting again when it ends, or a camera's newest picture.
#include <memory>
#include <string>

#include "host/live/camera.h"
#include "host/live/live_options.h"
#include "host/tools/frame_source.h"

namespace live {

class LiveInput {
 public:
  // Opens the input at w x h and reads its first frame; null with *error set for a missing
  // or unreadable input.
  static std::unique_ptr<LiveInput> open(const LiveOptions& options, int w, int h, double rate, std::string* error);

  // Moves to the frame of host time `seconds`. `changed` tells whether the picture differs
  // from the last one; false with *error set when the input failed.
  bool advance(double seconds, bool& changed, std::string* error);
  const host::Image& frame() const { return frame_; }

 private:
  LiveInput(const LiveOptions& options, int w, int h, double rate);
  // Starts the input (again) from its beginning at host frame `index`, with its first frame.
  bool restart(long index, std::string* error);
  bool read(std::string* error);

  tool::InputOptions source_;
  int cycle_ = 0;  // frames after which a cut-out slide starts again; 0: only at the end
  int width_, height_;
  double rate_;
  std::unique_ptr<Camera> camera_;
  std::unique_ptr<tool::FrameSource> frames_;
  long cycleStart_ = 0;  // host frame index where the input last started
  long readInCycle_ = 0;
  host::Image frame_;
};

}  // namespace live
