#pragma once
// Where the performance monitor looks for its "perf_on" marker and writes "perf.log": the
// user's TarnFX folders, most specific first.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diagnostics {

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The candidate folders, each ending in `separator`: the documents folder's "TarnFX"
// subfolder (when `documents` is not empty), then "Documents/TarnFX" under each of
// OneDrive, USERPROFILE and PUBLIC that is set. Duplicates are kept.
std::vector<std::string> buildPerfCandidateFolders(const std::string& documents, const EnvLookup& env,
                                                   char separator);

// The candidate list of one process: the documents folder is asked for once; the list is
// kept once it holds an entry and built again on each use while it is empty (a user may
// set the variables later).
class PerfCandidateFolders {
 public:
  struct Sources {
    std::function<std::string()> documentsFolder;
    EnvLookup env;
    char separator = '/';
  };
  // The operating system's documents folder, environment and separator.
  static Sources platformSources();

  explicit PerfCandidateFolders(Sources sources) : sources_(std::move(sources)) {}
  const std::vector<std::string>& get();

 private:
  Sources sources_;
  std::optional<std::string> documents_;
  std::vector<std::string> folders_;
};

}  // namespace diagnostics
