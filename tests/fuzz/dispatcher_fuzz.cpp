// libFuzzer target: the plug-in's dispatcher under sequences of host calls (see
// tests/gl/host_script.h for how the bytes become calls), loaded through the headless host
// on a real EGL context. Any problem the script or the session finds aborts, so libFuzzer
// keeps the input; tests/gl/dispatcher_replay_test.cpp replays the kept ones.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gl/script_session.h"
#include "host/gl_context.h"
#include "host/plugin_library.h"

namespace {

std::unique_ptr<host::GlContext> context;
std::unique_ptr<host::PluginLibrary> library;
std::unique_ptr<testenv::ScriptSession> session;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "dispatcher fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  context = host::GlContext::create(&error);
  if (!context || !context->makeCurrent() || !host::loadHostGl(&error)) die("no GL context: " + error);
  // The shader clock follows the host's time, so hostile times reach the shaders too.
  setenv("FX_DEMO_CLOCK", "1", 1);
  const char* path = std::getenv("TARNFX_FUZZ_PLUGIN");
  library = host::PluginLibrary::load(path ? path : TARNFX_PLUGIN_PATH, false, &error);
  if (!library || !library->initialise(&error)) die(error);
  session = std::make_unique<testenv::ScriptSession>(*library);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = session->run(data, size);
  if (!problem.empty()) die(problem);
  return 0;
}
