#pragma once
// Helpers shared by the checks that drive the DLL like a host.
#include <memory>
#include <string>

#include "checks.h"
#include "host/host_gl.h"
#include "host/plugin_library.h"

namespace wincheck {

// A private copy of the DLL (fresh process-wide state) after the hosts' start-up calls;
// null, with the reason recorded as a failure, when it cannot be had.
std::unique_ptr<host::PluginLibrary> loadPlugin(const Environment& env);

// Records a failure when the GL state after a plug-in call breaks the host contract.
void expectHostState(const host::HostFramebuffer& out, const char* after, const char* file, int line);

// Sets an environment variable for the life of the object (null value: unset) and puts the
// old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const wchar_t* name, const wchar_t* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::wstring name_;
  std::wstring old_;
  bool hadValue_ = false;
};

}  // namespace wincheck

#define EXPECT_HOST_STATE(out, after) wincheck::expectHostState((out), (after), __FILE__, __LINE__)
