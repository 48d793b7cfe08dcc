#include "bench/callgrind_report.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace bench {

namespace {

// Names may be compressed: "(id) name" defines id, "(id)" refers back to it.
class NameTable {
 public:
  std::string resolve(const std::string& value) {
    if (value.empty() || value[0] != '(') return value;
    const std::size_t close = value.find(')');
    if (close == std::string::npos) return value;
    const std::string id = value.substr(1, close - 1);
    std::size_t start = close + 1;
    while (start < value.size() && value[start] == ' ') ++start;
    if (start < value.size()) names_[id] = value.substr(start);
    return names_[id];
  }

 private:
  std::unordered_map<std::string, std::string> names_;
};

bool isRuntimeObject(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  static const char* const kRuntime[] = {"libc.so", "libstdc++.so", "libm.so", "libgcc_s.so", "ld-linux"};
  for (const char* r : kRuntime) {
    if (base.compare(0, std::strlen(r), r) == 0) return true;
  }
  return false;
}

// The first event column of a cost line, after `positions` position columns.
std::uint64_t firstEvent(const std::string& line, int positions) {
  std::istringstream in(line);
  std::string token;
  for (int i = 0; i < positions; ++i) in >> token;
  std::uint64_t v = 0;
  in >> v;
  return v;
}

}  // namespace

bool readCallgrind(const std::string& path, const std::string& pluginWord, CallgrindSplit* out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  NameTable objects, files, functions;
  int positions = 1;
  std::string ob, fn, cob;
  bool cobSet = false;
  bool callPending = false;
  bool calleeIsPlugin = false, calleeIsRuntime = false;
  std::map<std::string, std::uint64_t> perFunction;
  CallgrindSplit r;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const char c = line[0];
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '*') {
      const std::uint64_t cost = firstEvent(line, positions);
      const bool inPlugin = ob.find(pluginWord) != std::string::npos;
      if (callPending) {
        callPending = false;
        if (inPlugin && !calleeIsPlugin) {
          if (calleeIsRuntime) {
            r.pluginRuntime += cost;
            perFunction[fn] += cost;
          } else {
            r.pluginDriver += cost;
          }
        }
      } else {
        r.total += cost;
        if (inPlugin) {
          r.pluginSelf += cost;
          perFunction[fn] += cost;
        }
      }
      continue;
    }
    const std::size_t eq = line.find('=');
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && (eq == std::string::npos || colon < eq)) {
      const std::string key = line.substr(0, colon);
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value[0] == ' ') value.erase(0, 1);
      if (key == "positions") {
        std::istringstream names(value);
        positions = 0;
        for (std::string n; names >> n;) ++positions;
      } else if (key == "desc" && value.rfind("Trigger:", 0) == 0) {
        r.description = value.substr(8);
        while (!r.description.empty() && r.description[0] == ' ') r.description.erase(0, 1);
        static const std::string kRequest = "Client Request:";
        if (r.description.rfind(kRequest, 0) == 0) r.description.erase(0, kRequest.size() + 1);
      }
      continue;
    }
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "ob") {
      ob = objects.resolve(value);
    } else if (key == "cob") {
      cob = objects.resolve(value);
      cobSet = true;
    } else if (key == "fl" || key == "fi" || key == "fe" || key == "cfi" || key == "cfl") {
      files.resolve(value);
    } else if (key == "fn") {
      fn = functions.resolve(value);
    } else if (key == "cfn") {
      functions.resolve(value);
    } else if (key == "calls") {
      const std::string& callee = cobSet ? cob : ob;
      calleeIsPlugin = callee.find(pluginWord) != std::string::npos;
      calleeIsRuntime = isRuntimeObject(callee);
      cobSet = false;
      callPending = true;
    }
  }
  for (const auto& [name, cost] : perFunction) r.topPlugin.emplace_back(name, cost);
  std::sort(r.topPlugin.begin(), r.topPlugin.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (r.topPlugin.size() > 12) r.topPlugin.resize(12);
  *out = std::move(r);
  return true;
}

}  // namespace bench
