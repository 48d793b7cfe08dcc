#include "host/obs/effect_properties.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "kit/ffgl.h"

namespace obsfx {

namespace {

constexpr const char* kParamPrefix = "param.";
constexpr const char* kGroupPrefix = "group.";
constexpr double kSliderSteps = 1000.0;

// The name users see: the display name (code 51), else the name with its underscores as spaces.
std::string label(const host::ParamInfo& p) {
  if (!p.displayName.empty()) return p.displayName;
  std::string s = p.name;
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

// A parameter's range; plug-ins that give none take values from 0 to 1.
void range(const host::ParamInfo& p, double& min, double& max) {
  min = p.min;
  max = p.max;
  if (!(max > min)) {
    min = 0.0;
    max = 1.0;
  }
}

// The value the effect takes for option `i` (its element value, code 36).
float optionValue(const host::ParamInfo& p, std::size_t i) {
  return i < p.optionValues.size() ? p.optionValues[i] : static_cast<float>(i);
}

// The option whose value is nearest to `value`.
long long nearestOption(const host::ParamInfo& p, float value) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < p.options.size(); ++i) {
    if (std::fabs(optionValue(p, i) - value) < std::fabs(optionValue(p, best) - value)) best = i;
  }
  return static_cast<long long>(best);
}

void addProperty(obs_properties_t* props, const host::ParamInfo& p, obs_property_clicked_t pressed, void* data) {
  const std::string key = settingKey(p);
  const std::string text = label(p);
  double min = 0, max = 1;
  range(p, min, max);
  switch (p.type) {
    case ffgl::FF_TYPE_BOOLEAN:
      obs_properties_add_bool(props, key.c_str(), text.c_str());
      return;
    case ffgl::FF_TYPE_EVENT:
      obs_properties_add_button2(props, key.c_str(), text.c_str(), pressed, data);
      return;
    case ffgl::FF_TYPE_OPTION: {
      obs_property_t* list =
          obs_properties_add_list(props, key.c_str(), text.c_str(), OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_INT);
      for (std::size_t i = 0; i < p.options.size(); ++i) {
        obs_property_list_add_int(list, p.options[i].c_str(), static_cast<long long>(i));
      }
      return;
    }
    case ffgl::FF_TYPE_INTEGER:
      obs_properties_add_int_slider(props, key.c_str(), text.c_str(), static_cast<int>(std::lround(min)),
                                    static_cast<int>(std::lround(max)), 1);
      return;
    case ffgl::FF_TYPE_TEXT:
      obs_properties_add_text(props, key.c_str(), text.c_str(), OBS_TEXT_DEFAULT);
      return;
    case ffgl::FF_TYPE_FILE:
      obs_properties_add_path(props, key.c_str(), text.c_str(), OBS_PATH_FILE, nullptr, nullptr);
      return;
    case ffgl::FF_TYPE_BUFFER:
      return;
    default:
      obs_properties_add_float_slider(props, key.c_str(), text.c_str(), min, max, (max - min) / kSliderSteps);
      return;
  }
}

}  // namespace

std::string settingKey(const host::ParamInfo& p) { return kParamPrefix + p.name; }

const host::ParamInfo* paramOfKey(const std::vector<host::ParamInfo>& params, const std::string& key) {
  for (const host::ParamInfo& p : params) {
    if (settingKey(p) == key) return &p;
  }
  return nullptr;
}

void addParamProperties(obs_properties_t* props, const std::vector<host::ParamInfo>& params,
                        obs_property_clicked_t pressed, void* data) {
  std::map<std::string, obs_properties_t*> groups;
  for (const host::ParamInfo& p : params) {
    obs_properties_t* into = props;
    if (!p.group.empty()) {
      obs_properties_t*& group = groups[p.group];
      if (!group) {
        group = obs_properties_create();
        obs_properties_add_group(props, (kGroupPrefix + p.group).c_str(), p.group.c_str(), OBS_GROUP_NORMAL, group);
      }
      into = group;
    }
    addProperty(into, p, pressed, data);
  }
}

void setParamDefaults(obs_data_t* settings, const std::vector<host::ParamInfo>& params) {
  for (const host::ParamInfo& p : params) {
    const std::string key = settingKey(p);
    switch (p.type) {
      case ffgl::FF_TYPE_BOOLEAN:
        obs_data_set_default_bool(settings, key.c_str(), p.defaultValue != 0.0f);
        break;
      case ffgl::FF_TYPE_OPTION:
        obs_data_set_default_int(settings, key.c_str(), nearestOption(p, p.defaultValue));
        break;
      case ffgl::FF_TYPE_INTEGER:
        obs_data_set_default_int(settings, key.c_str(), std::lround(p.defaultValue));
        break;
      case ffgl::FF_TYPE_TEXT:
      case ffgl::FF_TYPE_FILE:
        obs_data_set_default_string(settings, key.c_str(), p.defaultText.c_str());
        break;
      case ffgl::FF_TYPE_EVENT:
      case ffgl::FF_TYPE_BUFFER:
        break;
      default:
        obs_data_set_default_double(settings, key.c_str(), p.defaultValue);
        break;
    }
  }
}

std::vector<ParamValue> paramValues(obs_data_t* settings, const std::vector<host::ParamInfo>& params) {
  std::vector<ParamValue> values;
  for (const host::ParamInfo& p : params) {
    const std::string key = settingKey(p);
    ParamValue v;
    v.index = p.index;
    switch (p.type) {
      case ffgl::FF_TYPE_EVENT:
      case ffgl::FF_TYPE_BUFFER:
        continue;
      case ffgl::FF_TYPE_BOOLEAN:
        v.number = obs_data_get_bool(settings, key.c_str()) ? 1.0f : 0.0f;
        break;
      case ffgl::FF_TYPE_OPTION: {
        const long long last = std::max(static_cast<long long>(p.options.size()) - 1, 0LL);
        const long long chosen = std::clamp(obs_data_get_int(settings, key.c_str()), 0LL, last);
        v.number = optionValue(p, static_cast<std::size_t>(chosen));
        break;
      }
      case ffgl::FF_TYPE_INTEGER:
        v.number = static_cast<float>(obs_data_get_int(settings, key.c_str()));
        break;
      case ffgl::FF_TYPE_TEXT:
      case ffgl::FF_TYPE_FILE:
        v.isText = true;
        v.text = obs_data_get_string(settings, key.c_str());
        break;
      default:
        v.number = static_cast<float>(obs_data_get_double(settings, key.c_str()));
        break;
    }
    values.push_back(std::move(v));
  }
  return values;
}

}  // namespace obsfx
