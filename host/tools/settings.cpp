#include "host/tools/settings.h"

#include "host/tools/preset.h"

namespace tool {

void addSettingsOptions(CommandLine& cli, SettingsOptions& o, const std::string& group) {
  cli.option("--preset", [&o](const std::string& v) { return o.preset = v, true; },
             "a preset (JSON, values by parameter name), before the --set values", group, "FILE");
  cli.option(
      "--set",
      [&o](const std::string& v) {
        Assignment a;
        if (!splitAssignment(v, a)) return false;
        o.sets.push_back(a);
        return true;
      },
      "by name or display name; option labels or indices (repeatable)", group, "NAME=VALUE");
}

std::vector<ResolvedParam> assignmentsOf(const std::vector<host::ParamInfo>& params, const std::vector<float>& values) {
  std::vector<ResolvedParam> out;
  for (const host::ParamInfo& p : params) {
    if (!takesNumber(p) || p.index >= values.size()) continue;
    const float v = values[p.index];
    out.push_back({p.index, v, shownName(p) + "=" + valueText(p, v)});
  }
  return out;
}

bool resolveSettings(const SettingsOptions& o, const std::vector<host::ParamInfo>& params,
                     const std::string& pluginName, Settings& out, std::string* error) {
  Settings settings;
  if (!o.preset.empty()) {
    Preset preset;
    if (!readPreset(o.preset, params, pluginName, preset, error)) return false;
    settings.preset = assignmentsOf(params, preset.values);
    for (const std::string& w : preset.warnings) settings.warnings.push_back("preset " + o.preset + ": " + w);
  }
  for (const Assignment& a : o.sets) {
    ResolvedParam r;
    if (!resolve(params, a, r, error)) return false;
    settings.sets.push_back(r);
  }
  out = std::move(settings);
  return true;
}

}  // namespace tool
