#include "host/pass_times.h"

#include <cmath>
#include <sstream>

namespace host {

const char kPassTimesPrefix[] = "passes ms:";

bool parsePassTimes(const std::string& line, std::vector<PassTime>& out) {
  if (line.rfind(kPassTimesPrefix, 0) != 0) return false;
  std::istringstream in(line.substr(sizeof kPassTimesPrefix - 1));
  std::vector<PassTime> groups;
  PassTime t;
  while (in >> t.group) {
    if (!(in >> t.ms) || !std::isfinite(t.ms)) return false;
    groups.push_back(t);
  }
  if (groups.empty()) return false;
  out = std::move(groups);
  return true;
}

}  // namespace host
