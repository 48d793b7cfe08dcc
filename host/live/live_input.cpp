#include "host/live/live_input.h"

#include <cmath>

#include "host/tools/input.h"

namespace live {

LiveInput::LiveInput(const LiveOptions& options, int w, int h, double rate)
    : source_(options.source),
      cycle_(options.source.cutout.empty() ? 0 : options.cutoutFrames),
      width_(w),
      height_(h),
      rate_(rate) {}

std::unique_ptr<LiveInput> LiveInput::open(const LiveOptions& options, int w, int h, double rate,
                                           std::string* error) {
  std::unique_ptr<LiveInput> input(new LiveInput(options, w, h, rate));
  if (!options.camera.empty()) {
    input->camera_ = Camera::open(options.camera, w, h, error);
    bool fresh = false;
    if (!input->camera_ || !input->camera_->latest(input->frame_, fresh, error)) return nullptr;
    return input;
  }
  if (!input->restart(0, error)) return nullptr;
  return input;
}

bool LiveInput::read(std::string* error) {
  error->clear();
  if (!frames_->next(frame_, error)) return false;
  ++readInCycle_;
  return true;
}

bool LiveInput::restart(long index, std::string* error) {
  frames_ = tool::openInput(source_, {width_, height_, rate_, cycle_ > 0 ? cycle_ : 1}, error);
  cycleStart_ = index;
  readInCycle_ = 0;
  if (frames_ && read(error)) return true;
  if (error->empty()) *error = "the input gave no frame";
  return false;
}

bool LiveInput::advance(double seconds, bool& changed, std::string* error) {
  changed = false;
  if (camera_) return camera_->latest(frame_, changed, error);
  // A little slack, so that frame n of a fixed step (host time n / rate) is input frame n.
  const long index = static_cast<long>(std::floor(seconds * rate_ + 1e-6));
  while (cycleStart_ + readInCycle_ <= index) {
    if (cycle_ > 0 && readInCycle_ >= cycle_) {
      if (!restart(index, error)) return false;
    } else if (!read(error)) {
      if (!error->empty() || !restart(index, error)) return false;
    }
    changed = true;
  }
  return true;
}

}  // namespace live
