#include "host/obs/effect_folders.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "host/obs/elf_exports.h"

namespace obsfx {

namespace fs = std::filesystem;

std::vector<std::string> effectFolders(const std::string& moduleFolder, const char* pathVariable, const char* home) {
  std::vector<std::string> folders;
  if (!moduleFolder.empty()) folders.push_back(moduleFolder);
  if (pathVariable) {
    std::istringstream entries(pathVariable);
    std::string entry;
    while (std::getline(entries, entry, ':')) {
      if (!entry.empty()) folders.push_back(entry);
    }
  }
  if (home && *home) folders.push_back((fs::path(home) / ".local/lib/ffgl").string());
  folders.push_back("/usr/local/lib/ffgl");
  folders.push_back("/usr/lib/ffgl");
  return folders;
}

std::vector<EffectFile> findEffects(const std::vector<std::string>& folders) {
  std::vector<EffectFile> found;
  std::set<fs::path> seen;
  std::set<std::string> labels;
  for (const std::string& folder : folders) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
      if (e.path().extension() == ".so" && e.is_regular_file(ec)) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const fs::path canonical = fs::weakly_canonical(file, ec);
      if (!seen.insert(canonical).second || !elfDefinesSymbol(file.string(), "plugMain")) continue;
      std::string label = file.stem().string();
      if (!labels.insert(label).second) label += " (" + folder + ")";
      found.push_back({file.string(), label});
    }
  }
  return found;
}

std::string defaultEffect(const std::vector<EffectFile>& found) {
  for (const EffectFile& f : found) {
    if (fs::path(f.path).filename() == kDefaultEffectFile) return f.path;
  }
  return {};
}

}  // namespace obsfx
