#include "host/tools/param_values.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "kit/ffgl.h"

namespace tool {

namespace {

std::string folded(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) out.push_back(c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

std::string trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool parseNumber(const std::string& text, float& out) {
  const std::string t = trimmed(text);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(t.c_str(), &end);
  if (errno != 0 || end != t.c_str() + t.size() || !std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return std::isfinite(out);
}

std::string formatNumber(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

bool resolveOption(const host::ParamInfo& p, const std::string& value, ResolvedParam& out, std::string* error) {
  const std::string v = trimmed(value);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < p.options.size(); ++i) {
      const bool same = pass == 0 ? p.options[i] == v : folded(p.options[i]) == folded(v);
      if (same) {
        out.value = i < p.optionValues.size() ? p.optionValues[i] : static_cast<float>(i);
        out.label = shownName(p) + "=" + p.options[i];
        return true;
      }
    }
  }
  float number = 0;
  if (parseNumber(v, number) && number >= 0 && std::floor(number) == number &&
      number < static_cast<float>(p.options.size())) {
    const auto i = static_cast<std::size_t>(number);
    out.value = i < p.optionValues.size() ? p.optionValues[i] : number;
    out.label = shownName(p) + "=" + p.options[i];
    return true;
  }
  if (error) {
    std::string list;
    for (std::size_t i = 0; i < p.options.size(); ++i) list += (i ? ", \"" : "\"") + p.options[i] + "\"";
    *error = "bad value \"" + value + "\" for " + p.name + ": expected one of " + list + " (or its index)";
  }
  return false;
}

bool resolveSwitch(const host::ParamInfo& p, const std::string& value, ResolvedParam& out, std::string* error) {
  const std::string v = folded(trimmed(value));
  if (v == "1" || v == "on" || v == "true" || v == "yes") {
    out.value = 1.0f;
  } else if (v == "0" || v == "off" || v == "false" || v == "no") {
    out.value = 0.0f;
  } else {
    if (error) *error = "bad value \"" + value + "\" for " + p.name + ": expected on/off, true/false or 1/0";
    return false;
  }
  out.label = shownName(p) + "=" + (out.value > 0.5f ? "on" : "off");
  return true;
}

bool resolveNumber(const host::ParamInfo& p, const std::string& value, ResolvedParam& out, std::string* error) {
  float number = 0;
  if (!parseNumber(value, number)) {
    if (error) *error = "bad value \"" + value + "\" for " + p.name + ": not a number";
    return false;
  }
  // Hosts only ever send values inside the range the plug-in announced.
  const float slack = 1e-6f * std::max(1.0f, std::abs(p.max - p.min));
  if (p.min < p.max && (number < p.min - slack || number > p.max + slack)) {
    if (error) {
      *error = "bad value \"" + value + "\" for " + p.name + ": outside its range " + formatNumber(p.min) +
               " to " + formatNumber(p.max);
    }
    return false;
  }
  out.value = number;
  out.label = shownName(p) + "=" + trimmed(value);
  return true;
}

}  // namespace

std::string shownName(const host::ParamInfo& p) { return p.displayName.empty() ? p.name : p.displayName; }

bool takesNumber(const host::ParamInfo& p) {
  return p.type != ffgl::FF_TYPE_TEXT && p.type != ffgl::FF_TYPE_FILE && p.type != ffgl::FF_TYPE_BUFFER;
}

std::string valueText(const host::ParamInfo& p, float value) {
  if (p.type == ffgl::FF_TYPE_OPTION) {
    for (std::size_t i = 0; i < p.options.size(); ++i) {
      const float v = i < p.optionValues.size() ? p.optionValues[i] : static_cast<float>(i);
      if (v == value) return p.options[i];
    }
  }
  if (p.type == ffgl::FF_TYPE_BOOLEAN || p.type == ffgl::FF_TYPE_EVENT) return value > 0.5f ? "on" : "off";
  return formatNumber(value);
}

ParamSummary summarise(const host::ParamInfo& p) {
  ParamSummary out;
  if (p.type == ffgl::FF_TYPE_OPTION) {
    for (std::size_t i = 0; i < p.options.size(); ++i) out.range += (i ? ", \"" : "\"") + p.options[i] + "\"";
    const auto d = static_cast<std::size_t>(std::lround(p.defaultValue));
    if (d < p.options.size()) out.defaultValue = "\"" + p.options[d] + "\"";
  } else if (p.type == ffgl::FF_TYPE_BOOLEAN || p.type == ffgl::FF_TYPE_EVENT) {
    out.range = "on/off";
    out.defaultValue = p.defaultValue > 0.5f ? "on" : "off";
  } else {
    out.range = formatNumber(p.min) + " to " + formatNumber(p.max);
    out.defaultValue = formatNumber(p.defaultValue);
  }
  return out;
}

std::string describe(const host::ParamInfo& p) {
  std::ostringstream s;
  s << p.index << "  " << p.name;
  if (!p.displayName.empty() && p.displayName != p.name) s << " (\"" << p.displayName << "\")";
  const ParamSummary summary = summarise(p);
  s << "  " << (p.type == ffgl::FF_TYPE_OPTION ? "options: " : "") << summary.range;
  if (!summary.defaultValue.empty()) s << "  default " << summary.defaultValue;
  return s.str();
}

std::string tableRow(const host::ParamInfo& p) {
  const ParamSummary summary = summarise(p);
  return std::to_string(p.index) + "\t" + p.name + "\t" + shownName(p) + "\t" + summary.range + "\t" +
         summary.defaultValue;
}

bool splitAssignment(const std::string& text, Assignment& out) {
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  out.name = trimmed(text.substr(0, eq));
  out.value = text.substr(eq + 1);
  return !out.name.empty();
}

int findParameter(const std::vector<host::ParamInfo>& params, const std::string& name) {
  const int exact = host::PluginLibrary::findParam(params, name);
  if (exact >= 0) return exact;
  const std::string want = folded(name);
  for (const host::ParamInfo& p : params) {
    if (folded(p.name) == want || folded(p.displayName) == want) return static_cast<int>(p.index);
  }
  return -1;
}

bool resolve(const std::vector<host::ParamInfo>& params, const Assignment& a, ResolvedParam& out,
             std::string* error) {
  const int index = findParameter(params, a.name);
  if (index < 0) {
    if (error) *error = "unknown parameter \"" + a.name + "\" (--list-params shows them)";
    return false;
  }
  return resolveValue(params[static_cast<std::size_t>(index)], a.value, out, error);
}

bool resolveValue(const host::ParamInfo& p, const std::string& value, ResolvedParam& out, std::string* error) {
  out.index = p.index;
  switch (p.type) {
    case ffgl::FF_TYPE_OPTION:
      return resolveOption(p, value, out, error);
    case ffgl::FF_TYPE_BOOLEAN:
    case ffgl::FF_TYPE_EVENT:
      return resolveSwitch(p, value, out, error);
    default:
      if (!takesNumber(p)) {
        if (error) *error = "parameter " + p.name + " takes no number and cannot be set from here";
        return false;
      }
      return resolveNumber(p, value, out, error);
  }
}

}  // namespace tool
