// A host that keeps its plug-in instances in a global object tears them down from that
// object's destructor during process exit, after some of the plug-in library's own static
// objects have run their destructors. Which ones depends on when the host made its global:
// before the library was first called (the library's state is all gone and deinstantiation
// may fail), or after its first call but before the first instance and frame (the boundary
// still knows the instance, while everything made with the first instance and frame, the
// diagnostics included, is gone). Either way deinstantiation must touch nothing that is gone,
// leak nothing and leave the GL state alone.
// The exit runs in a child process (this test executable again, told so by the environment);
// under AddressSanitizer a use of destroyed state in the plug-in makes the child fail.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gl_test_env.h"

extern char** environ;

namespace {

constexpr const char* kChildVariable = "TARNFX_EXIT_TEARDOWN_CHILD";

// The host's global: destroyed after every static object of the plug-in library made after it.
struct HostGlobals {
  std::unique_ptr<host::PluginLibrary> lib;
  host::HostFramebuffer out;
  host::InputTexture input;
  std::unique_ptr<host::PluginInstance> inst;
  ~HostGlobals() {
    if (inst) {
      out.bindAndClear();
      const std::uint32_t r = inst->deinstantiate();
      if (r != ffgl::FF_SUCCESS && r != ffgl::FF_FAIL) std::_Exit(3);
      if (!host::checkStateContract(out.fbo, 0, 0, out.width, out.height).empty()) std::_Exit(4);
    }
    input.release();
    out.release();
    lib.reset();
  }
};

void startInstance(HostGlobals& globals) {
  globals.out = host::HostFramebuffer::create(64, 8);
  globals.input = host::InputTexture::create(host::Image::filled(64, 8, 0.5f, 0.2f, 0.1f, 1.0f), 64, 8);
  globals.inst = host::PluginInstance::create(*globals.lib, globals.out);
  if (!globals.inst) std::_Exit(2);
  // Fill every piece of process-wide state: program cache, shared target pool, and the
  // diagnostics (switched on in the child's environment).
  globals.inst->setParam("Render_Scale", 3.0f);
  if (globals.inst->process(&globals.input, globals.out) != ffgl::FF_SUCCESS) std::_Exit(2);
}

[[noreturn]] void runChild(const std::string& when) {
  testenv::context();  // first, so the context outlives the host's globals
  if (when == "before-first-call") {
    static HostGlobals globals;
    globals.lib = testenv::loadNodeweave();
    if (!globals.lib) std::_Exit(2);
    startInstance(globals);
  } else {
    std::string error;
    std::unique_ptr<host::PluginLibrary> lib = host::PluginLibrary::load(TARNFX_PLUGIN_PATH, true, &error);
    if (!lib) std::_Exit(2);
    lib->callU(ffgl::FF_DEINITIALISE, 0u);  // the boundary's first call: nothing to release yet
    static HostGlobals globals;
    globals.lib = std::move(lib);
    if (!globals.lib->initialise(&error)) std::_Exit(2);
    startInstance(globals);
  }
  std::exit(0);
}

// Runs this executable again as the child, with `when` and the extra environment.
int runChildProcess(const std::string& when, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kChildVariable) + "=" + when);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter = "--gtest_filter=ExitTeardown.*";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  if (!WIFEXITED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

constexpr const char* kExitCodes =
    "2: set-up failed, 3: a result that is no status, 4: GL state changed, 128 + n: signal n, else a sanitizer report";

TEST(ExitTeardown, HostDeinstantiatesFromItsOwnExitTimeDestructor) {
  if (const char* when = std::getenv(kChildVariable)) runChild(when);
  EXPECT_EQ(runChildProcess("before-first-call", {}), 0) << kExitCodes;
}

TEST(ExitTeardown, HostDeinstantiatesAfterTheDiagnosticsAreGone) {
  if (const char* when = std::getenv(kChildVariable)) runChild(when);
  // Both diagnostics on: the pass timer and the performance monitor hold queries to release.
  EXPECT_EQ(runChildProcess("after-first-call", {"FX_PASS_TIMES=1", "FX_PERF=1"}), 0) << kExitCodes;
}

}  // namespace
