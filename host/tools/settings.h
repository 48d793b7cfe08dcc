#pragma once
// The parameter values a tool starts from, as its command line gives them: a preset file
// (every parameter), then each --set in order.
#include <string>
#include <vector>

#include "host/plugin_library.h"
#include "host/tools/command_line.h"
#include "host/tools/param_values.h"

namespace tool {

struct SettingsOptions {
  std::string preset;  // JSON preset; empty: none
  std::vector<Assignment> sets;
};

// --preset FILE and --set NAME=VALUE (repeatable).
void addSettingsOptions(CommandLine& cli, SettingsOptions& o, const std::string& group = "");

struct Settings {
  std::vector<ResolvedParam> preset;  // every parameter that takes a number, when a preset is given
  std::vector<ResolvedParam> sets;    // in command-line order, after the preset
  std::vector<std::string> warnings;  // the preset's, each naming the file
};

// False with *error set for an unreadable preset or a --set that does not resolve.
bool resolveSettings(const SettingsOptions& o, const std::vector<host::ParamInfo>& params,
                     const std::string& pluginName, Settings& out, std::string* error);

// One assignment per parameter that takes a number, from values by index.
std::vector<ResolvedParam> assignmentsOf(const std::vector<host::ParamInfo>& params, const std::vector<float>& values);

}  // namespace tool
