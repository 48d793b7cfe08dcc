#include "host/tools/preset.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "host/tools/file_text.h"
#include "host/tools/param_values.h"
#include "kit/ffgl.h"

namespace tool {

namespace {

using Json = nlohmann::ordered_json;

bool isSwitch(const host::ParamInfo& p) { return p.type == ffgl::FF_TYPE_BOOLEAN || p.type == ffgl::FF_TYPE_EVENT; }

// The shortest decimal that reads back as the same float: 0.8f is written 0.8, not 0.800000011920929.
double shortestDecimal(float v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::strtod(std::string(text, end).c_str(), nullptr);
}

// The value of each element of an option parameter (code 36; its index when not given).
std::vector<float> elementValues(const host::ParamInfo& p) {
  std::vector<float> values;
  for (std::size_t i = 0; i < p.options.size(); ++i) {
    values.push_back(i < p.optionValues.size() ? p.optionValues[i] : static_cast<float>(i));
  }
  return values;
}

// The element value nearest to `number` (the first of two at the same distance); `elements`
// is not empty.
float nearestOption(const std::vector<float>& elements, float number) {
  float best = elements.front();
  for (float v : elements) {
    if (std::abs(v - number) < std::abs(best - number)) best = v;
  }
  return best;
}

// A number for a parameter: held to its range (a warning says so), options to their nearest
// element, switches to off or on.
float fromNumber(const host::ParamInfo& p, float number, std::vector<std::string>& warnings) {
  const std::vector<float> elements = elementValues(p);
  float lo = p.min, hi = p.max;
  if (isSwitch(p)) {
    lo = 0.0f;
    hi = 1.0f;
  } else if (!elements.empty()) {
    lo = *std::min_element(elements.begin(), elements.end());
    hi = *std::max_element(elements.begin(), elements.end());
  }
  float v = number;
  if (lo < hi && (number < lo || number > hi)) {
    v = std::clamp(number, lo, hi);
    std::ostringstream w;
    w << p.name << " " << number << " is outside its range " << lo << " to " << hi << ": set to " << v;
    warnings.push_back(w.str());
  }
  if (isSwitch(p)) return v >= 0.5f ? 1.0f : 0.0f;
  if (!elements.empty()) return nearestOption(elements, v);
  return v;
}

bool fromJson(const host::ParamInfo& p, const Json& value, float& out, std::vector<std::string>& warnings,
              std::string* error) {
  if (value.is_number()) {
    const double d = value.get<double>();
    if (!std::isfinite(d)) {
      if (error) *error = "the value of " + p.name + " is not a finite number";
      return false;
    }
    out = fromNumber(p, static_cast<float>(std::clamp(d, -3.0e38, 3.0e38)), warnings);
    return true;
  }
  if (value.is_boolean() && isSwitch(p)) {
    out = value.get<bool>() ? 1.0f : 0.0f;
    return true;
  }
  if (value.is_string()) {
    // Numbers written as text count as numbers; anything else is a label or a switch word.
    const std::string text = value.get<std::string>();
    char* end = nullptr;
    const float number = std::strtof(text.c_str(), &end);
    if (!text.empty() && *end == '\0' && std::isfinite(number)) {
      out = fromNumber(p, number, warnings);
      return true;
    }
    ResolvedParam r;
    if (!resolveValue(p, text, r, error)) return false;
    out = r.value;
    return true;
  }
  if (error) {
    const char* wanted = p.type == ffgl::FF_TYPE_OPTION ? "an option label or number"
                         : isSwitch(p)                  ? "true, false, \"on\", \"off\" or a number"
                                                        : "a number";
    *error = "the value of " + p.name + " is " + value.dump() + ": expected " + wanted;
  }
  return false;
}

// nlohmann's messages start with an internal tag ("[json.exception.parse_error.101] ").
std::string plainMessage(const std::string& what) {
  const std::size_t close = what.find("] ");
  return what.rfind('[', 0) == 0 && close != std::string::npos ? what.substr(close + 2) : what;
}

}  // namespace

std::vector<float> defaultValues(const std::vector<host::ParamInfo>& params) {
  std::vector<float> values;
  for (const host::ParamInfo& p : params) values.push_back(p.defaultValue);
  return values;
}

bool parsePreset(const std::string& text, const std::vector<host::ParamInfo>& params, const std::string& pluginName,
                 Preset& out, std::string* error) {
  auto fail = [error](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    return fail("not JSON: " + plainMessage(e.what()));
  }
  if (!doc.is_object() || !doc.contains("parameters") || !doc["parameters"].is_object()) {
    return fail("not a preset: expected an object with a \"parameters\" object");
  }
  Preset preset;
  preset.values = defaultValues(params);
  if (doc.contains("plugin") && doc["plugin"].is_string() && doc["plugin"].get<std::string>() != pluginName) {
    preset.warnings.push_back("saved for \"" + doc["plugin"].get<std::string>() + "\", loaded into \"" + pluginName + "\"");
  }
  for (const auto& [name, value] : doc["parameters"].items()) {
    const int index = findParameter(params, name);
    if (index < 0) {
      preset.warnings.push_back("unknown parameter \"" + name + "\" skipped");
      continue;
    }
    const host::ParamInfo& p = params[static_cast<std::size_t>(index)];
    if (!takesNumber(p)) {
      preset.warnings.push_back("parameter " + p.name + " takes no number: skipped");
      continue;
    }
    if (!fromJson(p, value, preset.values[static_cast<std::size_t>(index)], preset.warnings, error)) return false;
  }
  out = std::move(preset);
  return true;
}

bool readPreset(const std::string& path, const std::vector<host::ParamInfo>& params, const std::string& pluginName,
                Preset& out, std::string* error) {
  std::string text;
  if (!readFile(path, text)) {
    if (error) *error = "cannot read the preset " + path;
    return false;
  }
  std::string why;
  if (!parsePreset(text, params, pluginName, out, &why)) {
    if (error) *error = "preset " + path + ": " + why;
    return false;
  }
  return true;
}

std::string presetText(const std::vector<host::ParamInfo>& params, const std::string& pluginName,
                       const std::vector<float>& values) {
  Json parameters = Json::object();
  for (const host::ParamInfo& p : params) {
    if (!takesNumber(p) || p.index >= values.size()) continue;
    const float v = values[p.index];
    if (p.type == ffgl::FF_TYPE_OPTION) {
      parameters[p.name] = valueText(p, v);
    } else if (isSwitch(p)) {
      parameters[p.name] = v > 0.5f;
    } else {
      parameters[p.name] = shortestDecimal(v);
    }
  }
  Json doc = {{"plugin", pluginName}, {"parameters", parameters}};
  return doc.dump(2) + "\n";
}

bool writePreset(const std::string& path, const std::vector<host::ParamInfo>& params, const std::string& pluginName,
                 const std::vector<float>& values, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << presetText(params, pluginName, values);
  out.close();
  if (!out) {
    if (error) *error = "cannot write the preset " + path;
    return false;
  }
  return true;
}

}  // namespace tool
