#pragma once
// The OBS side of an effect's parameters: the properties the user sees (by group and display
// name: sliders for numbers, checkboxes, lists for options, buttons for events, text fields
// for text), their defaults in the filter's settings, and the values read back from them.
#include <obs.h>

#include <string>
#include <vector>

#include "host/obs/param_mailbox.h"
#include "host/plugin_library.h"

namespace obsfx {

// The settings key of a parameter: its FFGL name behind a prefix of its own, so that no
// parameter name meets the filter's own keys.
std::string settingKey(const host::ParamInfo& p);

// The parameter whose key this is; null when none is.
const host::ParamInfo* paramOfKey(const std::vector<host::ParamInfo>& params, const std::string& key);

// One property per parameter, in the effect's order; parameters of a group (code 50) go into
// one group of properties, placed where the group's first parameter is. Buffer parameters
// have no property. An event's button calls `pressed` with `data`.
void addParamProperties(obs_properties_t* props, const std::vector<host::ParamInfo>& params,
                        obs_property_clicked_t pressed, void* data);

// Each parameter's default (code 6) as the setting's default.
void setParamDefaults(obs_data_t* settings, const std::vector<host::ParamInfo>& params);

// The value of every parameter that has a setting (all but events and buffers), as the
// effect takes it: ranges as numbers in their range, options as their element's value
// (code 36), switches as 0 or 1, text as text.
std::vector<ParamValue> paramValues(obs_data_t* settings, const std::vector<host::ParamInfo>& params);

}  // namespace obsfx
