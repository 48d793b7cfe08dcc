// The DLL as Windows loads it: exactly the two undecorated exports, and imports only from
// system libraries, so it ships alone (no MinGW runtime beside it) and does not pull the
// shell in at load time.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "checks.h"
#include "host/wide_text.h"

namespace {

struct ModuleImage {
  HMODULE module = nullptr;
  const unsigned char* base = nullptr;
  const IMAGE_NT_HEADERS64* nt = nullptr;

  explicit ModuleImage(const std::string& path) {
    module = LoadLibraryW(host::widen(path).c_str());
    if (!module) return;
    base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic == IMAGE_DOS_SIGNATURE) nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  }
  ~ModuleImage() {
    if (module) FreeLibrary(module);
  }
  ModuleImage(const ModuleImage&) = delete;
  ModuleImage& operator=(const ModuleImage&) = delete;

  const IMAGE_DATA_DIRECTORY& directory(int index) const { return nt->OptionalHeader.DataDirectory[index]; }
  template <typename T>
  const T* at(DWORD rva) const {
    return reinterpret_cast<const T*>(base + rva);
  }

  std::vector<std::string> exportNames() const {
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY& dir = directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (dir.VirtualAddress == 0) return names;
    const auto* exports = at<IMAGE_EXPORT_DIRECTORY>(dir.VirtualAddress);
    const auto* nameRvas = at<DWORD>(exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.emplace_back(at<char>(nameRvas[i]));
    std::sort(names.begin(), names.end());
    return names;
  }
  DWORD exportedFunctionCount() const {
    const IMAGE_DATA_DIRECTORY& dir = directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    return dir.VirtualAddress ? at<IMAGE_EXPORT_DIRECTORY>(dir.VirtualAddress)->NumberOfFunctions : 0;
  }

  std::vector<std::string> importedLibraries() const {
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY& dir = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (dir.VirtualAddress == 0) return names;
    for (const auto* d = at<IMAGE_IMPORT_DESCRIPTOR>(dir.VirtualAddress); d->Name != 0; ++d) {
      std::string name = at<char>(d->Name);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      names.push_back(name);
    }
    return names;
  }
};

bool isSystemLibrary(const std::string& name) {
  static const char* const system[] = {"kernel32.dll", "user32.dll", "gdi32.dll", "opengl32.dll", "msvcrt.dll",
                                       "advapi32.dll"};
  for (const char* s : system)
    if (name == s) return true;
  return name.rfind("api-ms-win-", 0) == 0;
}

}  // namespace

WIN_CHECK(dll_exports_exactly_the_two_entry_points) {
  ModuleImage image(env.pluginPath);
  REQUIRE_TRUE(image.module != nullptr);
  REQUIRE_TRUE(image.nt != nullptr);
  EXPECT_EQ(image.nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  const std::vector<std::string> names = image.exportNames();
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(image.exportedFunctionCount(), 2u);  // nothing exported by ordinal only either
  if (names.size() == 2) {
    EXPECT_EQ(names[0], std::string("SetLogCallback"));
    EXPECT_EQ(names[1], std::string("plugMain"));
  }
  EXPECT_TRUE(GetProcAddress(image.module, "plugMain") != nullptr);
  EXPECT_TRUE(GetProcAddress(image.module, "SetLogCallback") != nullptr);
}

WIN_CHECK(dll_imports_only_system_libraries) {
  ModuleImage image(env.pluginPath);
  REQUIRE_TRUE(image.module != nullptr && image.nt != nullptr);
  const std::vector<std::string> imports = image.importedLibraries();
  EXPECT_TRUE(std::find(imports.begin(), imports.end(), "opengl32.dll") != imports.end());
  for (const std::string& name : imports) {
    if (!isSystemLibrary(name)) wincheck::fail("imports " + name, __FILE__, __LINE__);
  }
  // The documents folder is looked up through shell32 loaded on demand.
  EXPECT_TRUE(std::find(imports.begin(), imports.end(), "shell32.dll") == imports.end());
}
