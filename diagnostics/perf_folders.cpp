/*
 * Builds the folders where the performance files are looked for, and keeps the list per process
 * once it holds an entry.
 */
#include "diagnostics/perf_folders.h"

#include "platform/platform.h"

namespace diagnostics {

std::vector<std::string> buildPerfCandidateFolders(const std::string& documents, const EnvLookup& env,
                                                   char separator) {
  const std::string sep(1, separator);
  std::vector<std::string> folders;
  // An empty documents folder adds no entry; e.g. "/home/u" with '/' gives "/home/u/TarnFX/".
  if (!documents.empty()) folders.push_back(documents + sep + "TarnFX" + sep);
  for (const char* name : {"OneDrive", "USERPROFILE", "PUBLIC"}) {
    if (auto value = env(name)) folders.push_back(*value + sep + "Documents" + sep + "TarnFX" + sep);
  }
  return folders;
}

PerfCandidateFolders::Sources PerfCandidateFolders::platformSources() {
  return {&platform::documentsFolder, &platform::getEnv, platform::pathSeparator()};
}

const std::vector<std::string>& PerfCandidateFolders::get() {
  if (folders_.empty()) {
    // The documents folder is asked for only once, even while the list stays empty and is built
    // again on each call.
    if (!documents_) documents_ = sources_.documentsFolder();
    folders_ = buildPerfCandidateFolders(*documents_, sources_.env, sources_.separator);
  }
  return folders_;
}

}  // namespace diagnostics
