/*
 * Shared host helpers for the checks. loadPlugin loads a fresh copy of the DLL and then
 * initialises it, and returns null if either step fails. expectHostState checks the GL contract
 * over the output's whole framebuffer. ScopedEnv saves an environment variable and puts it back
 * when it goes out of scope.
 */
#include "plugin_session.h"

#include <windows.h>

#include <vector>

namespace wincheck {

std::unique_ptr<host::PluginLibrary> loadPlugin(const Environment& env) {
  std::string error;
  auto lib = host::PluginLibrary::load(env.pluginPath, /*fresh=*/true, &error);
  if (lib && !lib->initialise(&error)) lib.reset();
  if (!lib) fail("cannot load the plug-in: " + error, __FILE__, __LINE__);
  return lib;
}

void expectHostState(const host::HostFramebuffer& out, const char* after, const char* file, int line) {
  const std::string problems = host::checkStateContract(out.fbo, 0, 0, out.width, out.height);
  if (!problems.empty()) fail(std::string("GL state after ") + after + ": " + problems, file, line);
}

// A first call with a zero-sized buffer returns the length including the terminator. The second
// call returns the length without it, which is why old_ takes got characters. An empty value
// yields n of 1 and got of 0, so hadValue_ is still set.
ScopedEnv::ScopedEnv(const wchar_t* name, const wchar_t* value) : name_(name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n > 0) {
    std::vector<wchar_t> buf(n);
    const DWORD got = GetEnvironmentVariableW(name, buf.data(), n);
    old_.assign(buf.data(), got);
    hadValue_ = true;
  }
  SetEnvironmentVariableW(name, value);
}

ScopedEnv::~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), hadValue_ ? old_.c_str() : nullptr); }

}  // namespace wincheck
