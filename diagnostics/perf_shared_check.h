#pragma once
// The process-wide answer to "is the performance monitor switched on, and where does it
// write": refreshed at most every few seconds for all instances together, so that many
// instances cost one environment read and one existence test per folder.
#include <functional>
#include <string>
#include <vector>

#include "diagnostics/perf_folders.h"

namespace diagnostics {

class PerfSharedCheck {
 public:
  struct Result {
    bool enabled = false;
    std::string markerFolder;  // folder of "perf.log"; empty means the current directory
  };
  using PathExists = std::function<bool(const std::string& path)>;

  static constexpr double kPeriod = 3.0;
  // A shared time further ahead than this belongs to a clock that has jumped back.
  static constexpr double kMaxLead = 10.0;

  PerfSharedCheck(PerfCandidateFolders folders, EnvLookup env, PathExists exists);

  // The shared result, refreshed first when it is due at `now`: on with FX_PERF or a
  // "perf_on" marker in a candidate folder (the first folder holding one wins).
  const Result& check(double now);

 private:
  void refresh();

  PerfCandidateFolders folders_;
  EnvLookup env_;
  PathExists exists_;
  std::vector<std::string> markers_;  // folder + "perf_on", per candidate folder
  Result result_;
  double nextCheck_ = 0;
};

// The one shared check of the process, on the platform's folders, environment and files.
PerfSharedCheck& processPerfSharedCheck();

}  // namespace diagnostics
