// A host that keeps its plug-in instances in a global object tears them down from that
// object's destructor during process exit, after the plug-in library's own static objects
// have run their destructors. The plug-in has let the instance go by then: deinstantiation
// may fail, but must touch nothing that is gone, leak nothing and leave the GL state alone.
// The exit runs in a child process (this test executable again, told so by the environment);
// under AddressSanitizer a use of destroyed state in the plug-in makes the child fail.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gl_test_env.h"

extern char** environ;

namespace {

constexpr const char* kChildVariable = "TARNFX_EXIT_TEARDOWN_CHILD";

// The host's global: made before the plug-in is first called, so destroyed after the
// plug-in library's static objects.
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

[[noreturn]] void runChild() {
  testenv::context();  // first, so the context outlives the host's globals
  static HostGlobals globals;
  globals.lib = testenv::loadNodeweave();
  if (!globals.lib) std::_Exit(2);
  globals.out = host::HostFramebuffer::create(64, 8);
  globals.input = host::InputTexture::create(host::Image::filled(64, 8, 0.5f, 0.2f, 0.1f, 1.0f), 64, 8);
  globals.inst = host::PluginInstance::create(*globals.lib, globals.out);
  if (!globals.inst) std::_Exit(2);
  // Fill every piece of process-wide state: program cache, shared target pool.
  globals.inst->setParam("Render_Scale", 3.0f);
  if (globals.inst->process(&globals.input, globals.out) != ffgl::FF_SUCCESS) std::_Exit(2);
  std::exit(0);
}

TEST(ExitTeardown, HostDeinstantiatesFromItsOwnExitTimeDestructor) {
  if (std::getenv(kChildVariable)) runChild();

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kChildVariable) + "=1");
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter = "--gtest_filter=ExitTeardown.*";
  char* argv[] = {self.data(), filter.data(), nullptr};

  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: set-up failed, 3: a result that is no status, 4: GL state changed, else a sanitizer report";
}

}  // namespace
