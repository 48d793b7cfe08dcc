#include "host/live/camera.h"

#include <sys/stat.h>

#include <chrono>

namespace live {

namespace {
constexpr auto kFirstPictureWait = std::chrono::seconds(10);
}  // namespace

std::unique_ptr<Camera> Camera::open(const std::string& device, int w, int h, std::string* error) {
  struct stat info {};
  if (stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
    if (error) *error = "no camera at " + device;
    return nullptr;
  }
  std::unique_ptr<Camera> camera(new Camera());
  camera->source_ = tool::openCamera(device, w, h, error);
  if (!camera->source_) return nullptr;
  camera->reader_ = std::thread(&Camera::read, camera.get());
  return camera;
}

Camera::~Camera() {
  source_->interrupt();
  if (reader_.joinable()) reader_.join();
}

void Camera::read() {
  host::Image frame;
  std::string error;
  while (source_->next(frame, &error)) {
    std::lock_guard<std::mutex> lock(mutex_);
    newest_ = frame;
    ++count_;
    arrived_.notify_all();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  error_ = error.empty() ? "the camera stopped" : error;
  arrived_.notify_all();
}

bool Camera::latest(host::Image& frame, bool& fresh, std::string* error) {
  std::unique_lock<std::mutex> lock(mutex_);
  arrived_.wait_for(lock, kFirstPictureWait, [this] { return count_ > 0 || ended_; });
  if (count_ == 0 || (ended_ && count_ == taken_)) {
    if (error) *error = ended_ ? error_ : "the camera gave no picture";
    return false;
  }
  fresh = count_ != taken_;
  if (fresh) frame = newest_;
  taken_ = count_;
  return true;
}

}  // namespace live
