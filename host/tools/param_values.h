#pragma once
// Turning "Name=Value" from the command line into a parameter index and the float the
// plug-in expects, the way a host's user interface would.
#include <cstdint>
#include <string>
#include <vector>

#include "host/plugin_library.h"

namespace tool {

struct Assignment {
  std::string name;
  std::string value;
};

struct ResolvedParam {
  std::uint32_t index = 0;
  float value = 0;
  std::string label;  // "Name=Value" as the user should read it in messages and sheets
};

// Splits at the first '='; false when there is none or the name is empty.
bool splitAssignment(const std::string& text, Assignment& out);

// Finds a parameter by its name or display name: exact first, then ignoring letter case
// and treating spaces and underscores alike. -1 when absent.
int findParameter(const std::vector<host::ParamInfo>& params, const std::string& name);

// Resolves the value: an option's label (or its index), on/off for switches, a number
// inside the range for the others. Errors name the parameter and what is accepted.
bool resolve(const std::vector<host::ParamInfo>& params, const Assignment& a, ResolvedParam& out,
             std::string* error);

// How a value reads to the user: an option's label, on/off for switches, else the number.
std::string valueText(const host::ParamInfo& p, float value);

// The name users see: the display name when the plug-in gives one.
std::string shownName(const host::ParamInfo& p);

// True for the parameter types that carry a number (all but text, file and buffer).
bool takesNumber(const host::ParamInfo& p);

// The same for a value meant for one known parameter.
bool resolveValue(const host::ParamInfo& p, const std::string& value, ResolvedParam& out, std::string* error);

// What a parameter accepts and where it starts, as users read them: "6 to 60" and "14";
// option labels in quotes (the default empty when it is no index of the list); "on/off".
struct ParamSummary {
  std::string range;
  std::string defaultValue;
};
ParamSummary summarise(const host::ParamInfo& p);

// One line for a parameter list: index, name, display name, and range or option labels
// with the default.
std::string describe(const host::ParamInfo& p);

// The same facts for scripts, separated by tabs: index, name, shown name, range, default.
std::string tableRow(const host::ParamInfo& p);

}  // namespace tool
