// Replays the dispatcher fuzzer's scripts: its seeds (the paths real hosts take, which must
// run clean) and every input it ever made fail, kept in tests/fuzz/regressions/ under a name
// that says what went wrong. Each is played through plugMain with the same checks as in the
// fuzzer: GL state contract, handles, valid pictures, no GL object left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "gl_test_env.h"
#include "host_script.h"
#include "script_session.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> scriptsIn(const char* folder) {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(TARNFX_SOURCE_DIR) / "tests" / "fuzz" / folder;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.is_regular_file() && e.path().extension() == ".bin") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class DispatcherReplay : public ::testing::Test {
 protected:
  // One library copy and one session for the suite: the programs compile once.
  static void SetUpTestSuite() {
    testenv::context();
    // As in the fuzzer, the shader clock follows the host's time; the mode is fixed by the
    // library copy's first frame, which the session's anchor draws.
    setenv("FX_DEMO_CLOCK", "1", 1);
    lib_ = testenv::loadNodeweave().release();
    if (lib_) session_ = new testenv::ScriptSession(*lib_);
    unsetenv("FX_DEMO_CLOCK");
  }
  static void TearDownTestSuite() {
    delete session_;
    delete lib_;
    session_ = nullptr;
    lib_ = nullptr;
  }
  static void replay(const std::vector<fs::path>& files) {
    ASSERT_TRUE(session_);
    for (const fs::path& f : files) {
      std::ifstream in(f, std::ios::binary);
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(session_->run(bytes.data(), bytes.size()), "") << f.filename();
    }
  }
  static host::PluginLibrary* lib_;
  static testenv::ScriptSession* session_;
};
host::PluginLibrary* DispatcherReplay::lib_ = nullptr;
testenv::ScriptSession* DispatcherReplay::session_ = nullptr;

TEST_F(DispatcherReplay, SeedsAndKeptInputsRunClean) {
  std::vector<fs::path> files = scriptsIn("seeds");
  EXPECT_GE(files.size(), 7u) << "seed scripts in tests/fuzz/seeds";
  for (const fs::path& f : scriptsIn("regressions")) files.push_back(f);
  replay(files);
}

// A frame that fails draws nothing. With the script's clear left out the output still holds
// what it held, perhaps another frame's Studio 3D picture with colour above alpha: that
// picture is no fault of the failed frame (the fuzzer once kept an input for it).
TEST_F(DispatcherReplay, AFailedFrameIsNotJudgedOnThePictureTheOutputHeld) {
  ASSERT_TRUE(lib_);
  testenv::ScriptScene scene = testenv::ScriptScene::create();
  for (const host::HostFramebuffer& o : scene.outputs) o.bindAndClear(0.6f, 0.6f, 0.6f, 0.5f);
  // An instance on output 0, then a frame on it with a null record and no clear (flags 1 | 8).
  const std::vector<std::uint8_t> script = {0xF0, 18, 0, 0, 0, 0, 0, 0,      // instantiate, output 0
                                            0xF0, 17, 0, 0, 0, 1, 0x09, 0, 0};  // process, no inputs
  std::string problem;
  testenv::HostScript(*lib_, scene, [&](const std::string& p) { problem = p; }).play(script.data(), script.size());
  scene.release();
  EXPECT_EQ(problem, "");
}

}  // namespace
