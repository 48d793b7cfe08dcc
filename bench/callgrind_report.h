#pragma once
// Reads a callgrind profile of plug-in frames and splits its instruction count into the
// plug-in's own work (its code plus the C and C++ runtime it calls) and the GL driver's.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct CallgrindSplit {
  std::string description;         // the dump's trigger, e.g. the scenario's name
  std::uint64_t total = 0;         // everything collected
  std::uint64_t pluginSelf = 0;    // instructions in the plug-in object
  std::uint64_t pluginRuntime = 0; // calls from the plug-in into libc, libstdc++, libm (inclusive)
  std::uint64_t pluginDriver = 0;  // calls from the plug-in into anything else (inclusive)
  std::vector<std::pair<std::string, std::uint64_t>> topPlugin;  // plug-in functions, self + runtime calls
  std::uint64_t pluginWork() const { return pluginSelf + pluginRuntime; }
};

// Parses one callgrind output file; objects whose path contains `pluginWord` are the plug-in.
bool readCallgrind(const std::string& path, const std::string& pluginWord, CallgrindSplit* out, std::string* error);

}  // namespace bench
