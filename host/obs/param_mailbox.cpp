#include "host/obs/param_mailbox.h"

namespace obsfx {

void ParamMailbox::post(const std::vector<ParamValue>& values) {
  std::lock_guard<std::mutex> lock(mutex_);
  changed_.resize(values.size(), true);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i >= values_.size() || !(values_[i] == values[i])) changed_[i] = true;
  }
  values_ = values;
}

void ParamMailbox::press(std::uint32_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  pressed_.insert(index);
}

void ParamMailbox::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.clear();
  changed_.clear();
  pressed_.clear();
  released_.clear();
}

std::vector<ParamValue> ParamMailbox::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return takeLocked(false);
}

std::vector<ParamValue> ParamMailbox::takeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  return takeLocked(true);
}

std::vector<ParamValue> ParamMailbox::takeLocked(bool all) {
  std::vector<ParamValue> out;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (all || changed_[i]) out.push_back(values_[i]);
    changed_[i] = false;
  }
  for (std::uint32_t index : released_) out.push_back({index, 0.0f, {}, false});
  released_.clear();
  for (std::uint32_t index : pressed_) {
    out.push_back({index, 1.0f, {}, false});
    released_.insert(index);
  }
  pressed_.clear();
  return out;
}

}  // namespace obsfx
