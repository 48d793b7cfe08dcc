#pragma once
// A camera read on its own thread, so that the host always draws its newest picture and a
// slow frame never lets the camera's frames queue up behind it.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/tools/frame_source.h"

namespace live {

class Camera {
 public:
  // Starts reading `device` at w x h; null with *error set when there is no such device.
  static std::unique_ptr<Camera> open(const std::string& device, int w, int h, std::string* error);
  ~Camera();  // stops the reader and ffmpeg
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  // The newest picture: `fresh` tells whether it came after the one returned last. Waits for
  // the first picture up to a few seconds; false with *error set when the camera failed.
  bool latest(host::Image& frame, bool& fresh, std::string* error);

 private:
  Camera() = default;
  void read();

  std::unique_ptr<tool::FrameSource> source_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  host::Image newest_;
  long count_ = 0, taken_ = 0;
  bool ended_ = false;
  std::string error_;
};

}  // namespace live
