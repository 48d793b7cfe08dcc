#include "host/live/param_model.h"

#include "host/tools/preset.h"

namespace live {

ParamModel::ParamModel(std::vector<host::ParamInfo> params)
    : params_(std::move(params)), values_(tool::defaultValues(params_)), sent_(values_) {}

void ParamModel::set(std::size_t index, float value) {
  if (index < values_.size()) values_[index] = value;
}

void ParamModel::setAll(const std::vector<float>& values) {
  for (std::size_t i = 0; i < values.size() && i < values_.size(); ++i) values_[i] = values[i];
}

void ParamModel::resetToDefaults() { values_ = tool::defaultValues(params_); }

std::vector<std::pair<std::uint32_t, float>> ParamModel::takeChanges() {
  std::vector<std::pair<std::uint32_t, float>> changes;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (values_[i] != sent_[i]) changes.emplace_back(static_cast<std::uint32_t>(i), values_[i]);
  }
  sent_ = values_;
  return changes;
}

}  // namespace live
