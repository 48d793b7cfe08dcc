#pragma once
// Presets: every parameter value of a plug-in in a small JSON file, keyed by parameter name
// as hosts key their saved compositions. Option parameters are written by label, switches as
// true/false, the others as their value in the parameter's own range:
//   {"plugin": "Tarn Nodeweave", "parameters": {"Mode": "White", "Cell": 24, "Studio_3D": true}}
#include <string>
#include <vector>

#include "host/plugin_library.h"

namespace tool {

struct Preset {
  std::vector<float> values;          // one per parameter, by index: the file's value or the default
  std::vector<std::string> warnings;  // what was skipped or clamped on the way
};

// The defaults of every parameter, by index.
std::vector<float> defaultValues(const std::vector<host::ParamInfo>& params);

// Reads a preset against the plug-in's parameters. Unknown names are skipped, missing ones
// keep their default, numbers outside a range are clamped: each with a warning. False with
// *error set, and `out` untouched, when the text is not JSON or not a preset, or a value does
// not fit its parameter (a word for a number, an unknown option label).
bool parsePreset(const std::string& text, const std::vector<host::ParamInfo>& params, const std::string& pluginName,
                 Preset& out, std::string* error);
bool readPreset(const std::string& path, const std::vector<host::ParamInfo>& params, const std::string& pluginName,
                Preset& out, std::string* error);

// `values` holds one value per parameter, by index.
std::string presetText(const std::vector<host::ParamInfo>& params, const std::string& pluginName,
                       const std::vector<float>& values);
bool writePreset(const std::string& path, const std::vector<host::ParamInfo>& params, const std::string& pluginName,
                 const std::vector<float>& values, std::string* error);

}  // namespace tool
