#pragma once
// The line a plug-in prints on standard error when FX_PASS_TIMES is set, every 30 frames:
//   passes ms: stab 0.250 fields 0.500 hist 0.000 ... debris 12.346
#include <string>
#include <vector>

namespace host {

extern const char kPassTimesPrefix[];  // "passes ms:"

struct PassTime {
  std::string group;
  double ms = 0;
};

// The groups of one such line, in its order (a trailing newline is allowed). False for any
// other text, with `out` untouched.
bool parsePassTimes(const std::string& line, std::vector<PassTime>& out);

}  // namespace host
