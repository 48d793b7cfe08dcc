#ifdef _WIN32
// The Windows side of plug-in loading: LoadLibraryW and GetProcAddress; paths are UTF-8.
#include <windows.h>

#include <atomic>
#include <string>

#include "host/plugin_library.h"
#include "host/wide_text.h"

namespace host {

namespace {

std::string lastError() { return "error " + std::to_string(GetLastError()); }

// LoadLibrary hands back the module already loaded for a known path or name: a private copy
// under a new name gives a library with its own process-wide state.
std::wstring privateCopy(const std::wstring& source, std::string* error) {
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH, temp) == 0) {
    if (error) *error = "no temporary folder: " + lastError();
    return {};
  }
  const std::wstring dir = std::wstring(temp) + L"tarnfx-plugins-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::size_t slash = source.find_last_of(L"\\/");
  const std::wstring file = slash == std::wstring::npos ? source : source.substr(slash + 1);
  const std::wstring copy = dir + L"\\" + std::to_wstring(counter++) + L"-" + file;
  if (!CopyFileW(source.c_str(), copy.c_str(), FALSE)) {
    if (error) *error = "cannot copy " + narrow(source) + ": " + lastError();
    return {};
  }
  return copy;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, bool fresh, std::string* error) {
  std::wstring loadPath = widen(path);
  std::wstring copy;
  if (fresh) {
    copy = privateCopy(loadPath, error);
    if (copy.empty()) return nullptr;
    loadPath = copy;
  }
  HMODULE module = LoadLibraryW(loadPath.c_str());
  if (!module) {
    if (error) *error = "cannot load " + path + ": " + lastError();
    if (!copy.empty()) DeleteFileW(copy.c_str());
    return nullptr;
  }
  std::unique_ptr<PluginLibrary> lib(new PluginLibrary());
  lib->handle_ = module;
  lib->copyPath_ = narrow(copy);
  lib->plugMain_ = reinterpret_cast<PlugMainFn>(reinterpret_cast<void*>(GetProcAddress(module, "plugMain")));
  lib->setLogCallback_ =
      reinterpret_cast<SetLogCallbackFn>(reinterpret_cast<void*>(GetProcAddress(module, "SetLogCallback")));
  if (!lib->plugMain_) {
    if (error) *error = path + " exports no plugMain: not an FFGL plug-in";
    return nullptr;
  }
  return lib;
}

PluginLibrary::~PluginLibrary() {
  deinitialise();
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
  if (!copyPath_.empty()) DeleteFileW(widen(copyPath_).c_str());
}

}  // namespace host
#endif
