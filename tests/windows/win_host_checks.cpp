// Windows host program: loads the plug-in DLL the way FFGL hosts do, on a hidden window's
// 4.1 core context, and runs the checks. Prints one line per check and "N passed, M failed";
// the exit code is non-zero when a check fails.
//   usage: win_host_checks <path of TarnNodeweave.dll>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "checks.h"
#include "host/gl_context.h"
#include "host/wide_text.h"

namespace {

std::wstring makeScratchDir() {
  wchar_t temp[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH, temp) == 0) return {};
  std::wstring dir = std::wstring(temp) + L"tarnfx-win-checks-" + std::to_wstring(GetCurrentProcessId());
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(dir), ec);
  return CreateDirectoryW(dir.c_str(), nullptr) ? dir : std::wstring();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: win_host_checks <plug-in DLL>\n");
    return 2;
  }
  wincheck::Environment env;
  env.pluginPath = host::narrow(argv[1]);
  const std::wstring scratch = makeScratchDir();
  if (scratch.empty()) {
    std::fprintf(stderr, "cannot make a scratch folder\n");
    return 2;
  }
  env.scratchDir = host::narrow(scratch);

  std::string error;
  std::unique_ptr<host::GlContext> gl = host::GlContext::create(&error);
  if (gl && gl->makeCurrent() && host::loadHostGl(&error)) {
    env.gl = gl.get();
  } else {
    std::printf("no GL context: %s\n", error.c_str());
  }

  const int failed = wincheck::runAll(env);

  gl.reset();
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(scratch), ec);
  return failed == 0 ? 0 : 1;
}
