#pragma once
// The host's side of the parameters: the value it shows for each one and which values
// changed since they were last sent, so that code 8 carries changes only.
#include <cstdint>
#include <utility>
#include <vector>

#include "host/plugin_library.h"

namespace live {

class ParamModel {
 public:
  // Every value at its default, which is where a new instance starts: nothing to send.
  explicit ParamModel(std::vector<host::ParamInfo> params);

  const std::vector<host::ParamInfo>& params() const { return params_; }
  const std::vector<float>& values() const { return values_; }
  float value(std::size_t index) const { return values_[index]; }

  // A new value for one parameter (ignored for an index the plug-in does not have).
  void set(std::size_t index, float value);
  // Values for every parameter, by index (a preset); extra entries are ignored.
  void setAll(const std::vector<float>& values);
  void resetToDefaults();

  // The changed values since the last call, in index order, and forgets them.
  std::vector<std::pair<std::uint32_t, float>> takeChanges();

 private:
  std::vector<host::ParamInfo> params_;
  std::vector<float> values_;
  std::vector<float> sent_;  // what the instance holds
};

}  // namespace live
