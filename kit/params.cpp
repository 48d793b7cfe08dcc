#include "kit/params.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace kit {

void ParamList::addRange(std::string name, float min, float max, float defaultValue) {
  Param p;
  p.displayName = name;
  p.name = std::move(name);
  p.type = ffgl::FF_TYPE_STANDARD;
  p.min = min;
  p.max = max;
  p.defaultValue = defaultValue;
  p.value = defaultValue;
  params_.push_back(std::move(p));
}

void ParamList::addOption(std::string name, std::vector<std::string> labels, int defaultIndex) {
  Param p;
  p.displayName = name;
  p.name = std::move(name);
  p.type = ffgl::FF_TYPE_OPTION;
  const int count = static_cast<int>(labels.size());
  if (defaultIndex < 0 || defaultIndex >= count) defaultIndex = 0;
  p.options = std::move(labels);
  p.min = 0.0f;
  p.max = count > 0 ? static_cast<float>(count - 1) : 0.0f;
  p.defaultValue = static_cast<float>(defaultIndex);
  p.value = p.defaultValue;
  params_.push_back(std::move(p));
}

int ParamList::find(const char* name) const {
  if (!name) return -1;
  for (std::size_t i = 0; i < params_.size(); ++i) {
    if (std::strcmp(params_[i].name.c_str(), name) == 0) return static_cast<int>(i);
  }
  return -1;
}

ffgl::FFResult ParamList::setFloat(std::uint32_t index, float value) {
  if (!valid(index)) return ffgl::FF_FAIL;
  Param& p = params_[index];
  if (p.isText()) return ffgl::FF_FAIL;
  if (p.isOption()) {
    // Hosts send the element value, which for our options is the index. The index the value
    // names (the nearest one) is stored, so that what is shown, read back and used agree; a
    // value that names no option selects the first one.
    const double nearest = std::isfinite(value) ? std::round(static_cast<double>(value)) : -1.0;
    const bool inList = nearest >= 0.0 && nearest < static_cast<double>(p.options.size());
    value = inList ? static_cast<float>(nearest) : 0.0f;
  }
  p.value = value;
  return ffgl::FF_SUCCESS;
}

ffgl::FFResult ParamList::setText(std::uint32_t index, const char* text) {
  if (!valid(index) || !params_[index].isText()) return ffgl::FF_FAIL;
  params_[index].text = text ? text : "";
  return ffgl::FF_SUCCESS;
}

float ParamList::valueOr(const char* name, float fallback) const {
  const int i = find(name);
  return i < 0 ? fallback : params_[static_cast<std::size_t>(i)].value;
}

}  // namespace kit
