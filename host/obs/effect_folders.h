#pragma once
// Where the filter finds FFGL plug-ins, and which files there are plug-ins.
#include <string>
#include <vector>

namespace obsfx {

// The file name of the effect the filter chooses by default.
inline constexpr const char* kDefaultEffectFile = "TarnNodeweave.so";

// The folders searched, in order: the module's own folder (Tarn Nodeweave is installed beside
// the module), each folder named in `pathVariable` (TARNFX_FFGL_PATH, separated by ':'), then
// the usual places for FFGL plug-ins on Linux: ~/.local/lib/ffgl, /usr/local/lib/ffgl,
// /usr/lib/ffgl. Null variables are left out; empty entries are skipped.
std::vector<std::string> effectFolders(const std::string& moduleFolder, const char* pathVariable, const char* home);

struct EffectFile {
  std::string path;
  std::string label;  // the file name without ".so"; a later file of the same name adds its folder
};

// The FFGL plug-ins in those folders (shared objects that define plugMain), folder by folder
// and by name within a folder; a file reached through two folders is listed once. Missing
// folders are skipped.
std::vector<EffectFile> findEffects(const std::vector<std::string>& folders);

// The first file named kDefaultEffectFile; empty when there is none.
std::string defaultEffect(const std::vector<EffectFile>& found);

}  // namespace obsfx
