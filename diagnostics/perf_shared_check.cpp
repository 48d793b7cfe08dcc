#include "diagnostics/perf_shared_check.h"

#include "platform/platform.h"

namespace diagnostics {

PerfSharedCheck::PerfSharedCheck(PerfCandidateFolders folders, EnvLookup env, PathExists exists)
    : folders_(std::move(folders)), env_(std::move(env)), exists_(std::move(exists)) {}

const PerfSharedCheck::Result& PerfSharedCheck::check(double now) {
  if (now >= nextCheck_ || nextCheck_ > now + kMaxLead) {
    nextCheck_ = now + kPeriod;
    refresh();
  }
  return result_;
}

void PerfSharedCheck::refresh() {
  result_.markerFolder.clear();
  result_.enabled = env_("FX_PERF").has_value();
  const std::vector<std::string>& folders = folders_.get();
  // The marker paths are made once per folder list (which stays as it is once it has an
  // entry), so the check that runs every few seconds during rendering allocates nothing.
  if (markers_.size() != folders.size()) {
    markers_.clear();
    for (const std::string& folder : folders) markers_.push_back(folder + "perf_on");
  }
  bool markerFound = false;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (exists_(markers_[i])) {
      result_.enabled = true;
      result_.markerFolder = folders[i];
      markerFound = true;
      break;
    }
  }
  // Switched on by the variable alone: log where a marker would most likely be put.
  if (result_.enabled && !markerFound && !folders.empty()) result_.markerFolder = folders.front();
}

PerfSharedCheck& processPerfSharedCheck() {
  static PerfSharedCheck check(PerfCandidateFolders(PerfCandidateFolders::platformSources()), &platform::getEnv,
                               &platform::pathExists);
  return check;
}

}  // namespace diagnostics
