#pragma once
// The parameter list a plug-in shows its host. Position in the list is the host's index.
#include <cstdint>
#include <string>
#include <vector>

#include "kit/ffgl.h"

namespace kit {

struct Param {
  std::string name;         // also the name of its shader uniform
  std::string displayName;  // what the host shows (code 51)
  std::uint32_t type = ffgl::FF_TYPE_STANDARD;
  float min = 0.0f, max = 1.0f;
  float defaultValue = 0.0f;
  float value = 0.0f;
  std::vector<std::string> options;  // option labels; the value is the chosen index
  std::string text;                  // text and file parameters

  bool isOption() const { return type == ffgl::FF_TYPE_OPTION; }
  bool isText() const { return type == ffgl::FF_TYPE_TEXT || type == ffgl::FF_TYPE_FILE; }
  bool isBool() const { return type == ffgl::FF_TYPE_BOOLEAN || type == ffgl::FF_TYPE_EVENT; }
};

class ParamList {
 public:
  // Ranged parameter: value, range and default in the parameter's own units.
  void addRange(std::string name, float min, float max, float defaultValue);
  // Option parameter: value = index of the chosen label; a default outside the list is 0.
  void addOption(std::string name, std::vector<std::string> labels, int defaultIndex);

  std::size_t size() const { return params_.size(); }
  bool valid(std::uint32_t index) const { return index < params_.size(); }
  const Param& at(std::uint32_t index) const { return params_[index]; }
  Param& at(std::uint32_t index) { return params_[index]; }
  std::vector<Param>& all() { return params_; }
  const std::vector<Param>& all() const { return params_; }

  // First parameter whose name is exactly `name`, or -1.
  int find(const char* name) const;
  // Stores a value as the host sent it; an option stores the index nearest to the value, and
  // 0 when that index is outside its list.
  ffgl::FFResult setFloat(std::uint32_t index, float value);
  ffgl::FFResult setText(std::uint32_t index, const char* text);
  // Value as sent to the shader: options give their index.
  float value(std::uint32_t index) const { return params_[index].value; }
  // Value by name, or `fallback` when there is no such parameter.
  float valueOr(const char* name, float fallback) const;

 private:
  std::vector<Param> params_;
};

}  // namespace kit
