// Diagnostics on a real GL context: the query backend on Mesa, and the built plug-in's
// pass-timing line on the standard error stream.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gl_census.h"
#include "gl_debug.h"
#include "diagnostics/gpu_queries.h"
#include "diagnostics/pass_timer.h"
#include "diagnostics/perf_monitor.h"
#include "diagnostics/perf_shared_check.h"
#include "host/gl_context.h"
#include "host/host_gl.h"
#include "host/plugin_instance.h"
#include "host/plugin_library.h"
#include "kit/gl.h"
#include "kit/gl_loader.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "tarnfx_diag_XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Sets variables for one test and puts the old values back afterwards.
class ScopedEnv {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  ~ScopedEnv() {
    for (auto& [name, value] : saved_) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Everything written to file descriptor 2 while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    saved_ = dup(2);
    file_ = std::tmpfile();
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    restore();
    std::fclose(file_);
  }
  std::string text() {
    restore();
    std::rewind(file_);
    std::string s;
    for (int c; (c = std::fgetc(file_)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
  std::FILE* file_ = nullptr;
};

struct FakeClock final : diagnostics::MonotonicClock {
  double t = 0;
  double seconds() const override { return t; }
};

class DiagnosticsGl : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context_ = testenv::createContext(&error);
    ASSERT_TRUE(context_) << error;
    ASSERT_TRUE(context_->makeCurrent());
    ASSERT_TRUE(kit::ensureGlLoaded());
    ASSERT_TRUE(host::loadHostGl(&error)) << error;
    target_ = host::HostFramebuffer::create(64, 64);
  }
  void TearDown() override {
    target_.release();
    context_.reset();
  }
  // Some GPU work for the queries to measure.
  void draw() const { target_.bindAndClear(0.25f, 0.5f, 0.75f, 1.0f); }

  std::unique_ptr<host::GlContext> context_;
  host::HostFramebuffer target_;
};

TEST_F(DiagnosticsGl, MonitorCollectsRealTimestampsWithoutWaitingAndCleanDeletesThem) {
  TempDir root;
  FakeClock clock;
  std::map<std::string, std::string> env = {{"FX_PERF", "1"}};
  auto lookup = [&env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  diagnostics::PerfSharedCheck shared(diagnostics::PerfCandidateFolders({[&] { return root.path; }, lookup, '/'}), lookup,
                             [](const std::string&) { return false; });
  fs::create_directories(root.path + "/TarnFX");
  diagnostics::PerfMonitor monitor("", clock, diagnostics::glGpuQueries(), shared);
  while (clock.t < 5.1) {
    monitor.frameBegin();
    draw();
    monitor.frameEnd(64, 64, 1.0);
    glFinish();  // lets the next frame find this one's timestamps available
    clock.t += 0.125;
  }
  std::ifstream log(root.path + "/TarnFX/perf.log", std::ios::binary);
  std::stringstream text;
  text << log.rdbuf();
  // 41 frames (0 to 5 s) in 5 s, a blank name column, a GPU mean that is
  // not negative (-1 would mean no sample arrived) and no CPU time on the fake clock.
  const std::regex line(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d {23}64x64 {4}scale 100%    8\.2 fps  gpu +\d+\.\d\d ms \(max +\d+\.\d\d\)  cpu  0\.00 ms \(max  0\.00\)\n)");
  EXPECT_TRUE(std::regex_match(text.str(), line)) << text.str();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The monitor's are the only queries of this context, so they are names 1 to 8.
  for (GLuint n = 1; n <= 8; ++n) EXPECT_TRUE(glIsQuery(n)) << n;
  monitor.clean();
  for (GLuint n = 1; n <= 8; ++n) EXPECT_FALSE(glIsQuery(n)) << n;
}

TEST_F(DiagnosticsGl, PassTimerKeepsOneElapsedQueryOpenAndReportsEveryThirtyCalls) {
  std::FILE* out = std::tmpfile();
  diagnostics::PassTimer timer(true, diagnostics::glGpuQueries(), out, &platform::currentGlContext);
  for (int call = 0; call < 30; ++call) {
    for (int k = 0; k < diagnostics::PassTimer::kSections; ++k) {
      timer.mark(k);
      draw();
    }
    timer.flush();
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "nested or unmatched elapsed-time queries";
  std::rewind(out);
  char buffer[512] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::fclose(out);
  const std::string text(buffer, n);
  const std::regex line(
      R"(passes ms: stab \d+\.\d{3} fields \d+\.\d{3} hist \d+\.\d{3} pre \d+\.\d{3} state \d+\.\d{3} main \d+\.\d{3} blit \d+\.\d{3} debris \d+\.\d{3}\n)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
}

// The built plug-in, loaded afresh so that it reads its switches from the environment given.
class DiagnosticsPlugin : public DiagnosticsGl {
 protected:
  void SetUp() override {
    DiagnosticsGl::SetUp();
    // Every folder the monitor could log to lies under a temporary root.
    for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "OneDrive", "USERPROFILE", "PUBLIC"}) {
      const std::string folder = root_.path + "/" + name;
      fs::create_directories(folder + "/TarnFX");
      fs::create_directories(folder + "/Documents/TarnFX");
      env_.set(name, folder);
    }
    env_.set("FX_PERF", std::nullopt);
    env_.set("FX_PASS_TIMES", std::nullopt);
    input_ = host::InputTexture::create(host::Image::filled(64, 64, 0.5f, 0.4f, 0.3f, 1.0f), 64, 64);
  }
  void TearDown() override {
    input_.release();
    DiagnosticsGl::TearDown();
  }
  // Loads the plug-in with the environment as it is now, calls `afterLoad`, renders
  // `frames` frames and returns what it wrote on the standard error stream meanwhile.
  std::string renderFrames(int frames, const std::function<void()>& afterLoad = [] {}) {
    StderrCapture capture;
    std::string error;
    auto lib = host::PluginLibrary::load(TARNFX_PLUGIN_PATH, /*fresh=*/true, &error);
    EXPECT_TRUE(lib) << error;
    if (!lib) return {};
    EXPECT_TRUE(lib->initialise(&error)) << error;
    afterLoad();
    {
      auto instance = host::PluginInstance::create(*lib, target_);
      EXPECT_TRUE(instance);
      if (!instance) return {};
      for (int i = 0; i < frames; ++i) {
        instance->setTime(i / 60.0);
        EXPECT_EQ(instance->process(&input_, target_), ffgl::FF_SUCCESS);
      }
      EXPECT_EQ(instance->deinstantiate(), ffgl::FF_SUCCESS);
    }
    return capture.text();
  }
  std::vector<std::string> perfLogs() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root_.path)) {
      if (entry.path().filename() == "perf.log") found.push_back(entry.path().string());
    }
    return found;
  }

  TempDir root_;
  ScopedEnv env_;
  host::InputTexture input_;
};

TEST_F(DiagnosticsPlugin, PassTimesPrintsOneLineAfterThirtyRenderCalls) {
  env_.set("FX_PASS_TIMES", "");
  const std::string text = renderFrames(30);
  const std::regex oneLine(
      R"(passes ms: stab \d+\.\d{3} fields \d+\.\d{3} hist \d+\.\d{3} pre \d+\.\d{3} state \d+\.\d{3} main \d+\.\d{3} blit \d+\.\d{3} debris \d+\.\d{3}\n)");
  EXPECT_TRUE(std::regex_match(text, oneLine)) << "one line, and nothing else written:\n" << text;
}

TEST_F(DiagnosticsPlugin, PassTimesOnTwoContextsUseEachContextsOwnQueries) {
  env_.set("FX_PASS_TIMES", "");
  std::string error;
  std::unique_ptr<host::GlContext> second = testenv::createContext(&error);
  ASSERT_TRUE(second) << error;
  struct Side {
    host::GlContext* context;
    host::HostFramebuffer out;
    host::InputTexture input;
    testenv::GlCensus before;
    std::unique_ptr<host::PluginInstance> instance;
  };
  Side sides[2];
  sides[0].context = context_.get();
  sides[1].context = second.get();
  for (Side& side : sides) {
    ASSERT_TRUE(side.context->makeCurrent());
    side.out = host::HostFramebuffer::create(64, 64);
    side.input = host::InputTexture::create(host::Image::filled(64, 64, 0.5f, 0.4f, 0.3f, 1.0f), 64, 64);
  }
  StderrCapture capture;
  auto lib = host::PluginLibrary::load(TARNFX_PLUGIN_PATH, /*fresh=*/true, &error);
  ASSERT_TRUE(lib) << error;
  ASSERT_TRUE(lib->initialise(&error)) << error;
  for (Side& side : sides) {
    ASSERT_TRUE(side.context->makeCurrent());
    side.before = testenv::takeGlCensus();
    side.instance = host::PluginInstance::create(*lib, side.out);
    ASSERT_TRUE(side.instance);
  }
  // Thirty render calls between them, taking turns: one line.
  for (int i = 0; i < 30; ++i) {
    Side& side = sides[i % 2];
    ASSERT_TRUE(side.context->makeCurrent());
    side.instance->setTime(i / 60.0);
    EXPECT_EQ(side.instance->process(&side.input, side.out), ffgl::FF_SUCCESS);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "call " << i;
  }
  // Each context's last instance takes that context's queries with it.
  for (Side& side : sides) {
    ASSERT_TRUE(side.context->makeCurrent());
    EXPECT_EQ(side.instance->deinstantiate(), ffgl::FF_SUCCESS);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    side.instance.reset();
    testenv::GlCensus now = testenv::takeGlCensus();
    now.programs = side.before.programs;  // programs stay compiled for the next instance
    EXPECT_EQ(now, side.before);
    side.input.release();
    side.out.release();
  }
  lib.reset();
  ASSERT_TRUE(context_->makeCurrent());
  const std::regex oneLine(
      R"(passes ms: stab \d+\.\d{3} fields \d+\.\d{3} hist \d+\.\d{3} pre \d+\.\d{3} state \d+\.\d{3} main \d+\.\d{3} blit \d+\.\d{3} debris \d+\.\d{3}\n)");
  const std::string text = capture.text();
  EXPECT_TRUE(std::regex_match(text, oneLine)) << "one line, and nothing else written:\n" << text;
}

TEST_F(DiagnosticsPlugin, BothOffWriteNothingEvenWhenPassTimesIsSetAfterLoad) {
  const std::string text = renderFrames(30, [this] { env_.set("FX_PASS_TIMES", "1"); });
  EXPECT_EQ(text, "");
  EXPECT_TRUE(perfLogs().empty());
}

}  // namespace
