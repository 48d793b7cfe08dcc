// Performance monitor without GL: a fake clock steps time, fake queries stand in for the
// GPU, and real temporary folders hold the markers and the log.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/perf_folders.h"
#include "diagnostics/perf_log_line.h"
#include "diagnostics/perf_monitor.h"
#include "diagnostics/perf_shared_check.h"
#include "nogl/fake_gpu_queries.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using diagnostics::PerfCandidateFolders;
using diagnostics::PerfMonitor;
using diagnostics::PerfSharedCheck;

struct FakeClock final : diagnostics::MonotonicClock {
  double t = 0;
  double seconds() const override { return t; }
};

struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "tarnfx_perf_XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

diagnostics::EnvLookup lookupIn(const std::map<std::string, std::string>& env) {
  return [&env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits off the local-time stamp, checking its form, and returns the rest of the line.
std::string afterTimestamp(const std::string& line) {
  static const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  EXPECT_GE(line.size(), 19u);
  EXPECT_TRUE(std::regex_match(line.substr(0, 19), stamp)) << line;
  return line.size() > 19 ? line.substr(19) : std::string();
}

// ---- candidate folders ----------------------------------------------------------------

TEST(PerfCandidateFolders, BuiltFromDocumentsAndUserVariablesInOrder) {
  struct Case {
    const char* what;
    std::string documents;
    std::map<std::string, std::string> env;
    char separator;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"nothing known", "", {}, '/', {}},
      {"documents only", "/home/u/Documents", {}, '/', {"/home/u/Documents/TarnFX/"}},
      {"all, fixed order whatever the map order",
       "D:\\Docs",
       {{"PUBLIC", "C:\\Users\\Public"}, {"USERPROFILE", "C:\\Users\\u"}, {"OneDrive", "C:\\Users\\u\\OneDrive"}},
       '\\',
       {"D:\\Docs\\TarnFX\\", "C:\\Users\\u\\OneDrive\\Documents\\TarnFX\\", "C:\\Users\\u\\Documents\\TarnFX\\",
        "C:\\Users\\Public\\Documents\\TarnFX\\"}},
      {"duplicates kept, unrelated variables ignored",
       "/a",
       {{"USERPROFILE", "/a"}, {"PUBLIC", "/a"}, {"HOME", "/h"}},
       '/',
       {"/a/TarnFX/", "/a/Documents/TarnFX/", "/a/Documents/TarnFX/"}},
      {"a variable set to nothing still counts", "", {{"OneDrive", ""}}, '/', {"/Documents/TarnFX/"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diagnostics::buildPerfCandidateFolders(c.documents, lookupIn(c.env), c.separator), c.expected) << c.what;
  }
}

TEST(PerfCandidateFolders, DocumentsAskedOnceAndListKeptOnceNotEmpty) {
  std::map<std::string, std::string> env;
  int documentsAsked = 0;
  PerfCandidateFolders folders({[&] {
                                  ++documentsAsked;
                                  return std::string();
                                },
                                lookupIn(env), '/'});
  EXPECT_TRUE(folders.get().empty());
  EXPECT_TRUE(folders.get().empty());
  env["PUBLIC"] = "/p";  // an empty list is built again on the next use
  EXPECT_EQ(folders.get(), std::vector<std::string>{"/p/Documents/TarnFX/"});
  env["OneDrive"] = "/o";  // a list with entries is kept
  EXPECT_EQ(folders.get(), std::vector<std::string>{"/p/Documents/TarnFX/"});
  EXPECT_EQ(documentsAsked, 1);
}

// The platform's documents folder and environment, as the process-wide list uses them.
TEST(PerfCandidateFolders, PlatformSourcesFollowTheUserEnvironment) {
  struct SavedEnv {
    std::map<std::string, std::optional<std::string>> saved;
    void set(const char* name, const char* value) {
      if (!saved.count(name)) saved[name] = platform::getEnv(name);
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    ~SavedEnv() {
      for (auto& [name, value] : saved) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
  } env;
  env.set("XDG_DOCUMENTS_DIR", "/tmp/xdgdocs");
  env.set("OneDrive", "/tmp/od");
  env.set("USERPROFILE", nullptr);
  env.set("PUBLIC", "/tmp/pub");
  PerfCandidateFolders folders(PerfCandidateFolders::platformSources());
  EXPECT_EQ(folders.get(), (std::vector<std::string>{"/tmp/xdgdocs/TarnFX/", "/tmp/od/Documents/TarnFX/",
                                                      "/tmp/pub/Documents/TarnFX/"}));
}

// ---- log line ---------------------------------------------------------------------------

TEST(PerfLogLine, ExactFormat) {
  struct Case {
    std::string name;
    int width, height;
    double scale;
    diagnostics::PerfWindow window;
    double seconds;
    const char* expected;
  };
  diagnostics::PerfWindow typical;
  typical.cpuCount = 300;
  typical.cpuTotal = 300 * 2.5;
  typical.cpuMax = 7.25;
  typical.gpuCount = 296;
  typical.gpuTotal = 296 * 1.1;
  typical.gpuMax = 3.5;
  diagnostics::PerfWindow noGpu = typical;
  noGpu.gpuCount = 0;
  noGpu.gpuTotal = 0;
  noGpu.gpuMax = 0;
  const diagnostics::PerfWindow empty;
  const std::vector<Case> cases = {
      {"Tarn Nodeweave", 1920, 1080, 1.0, typical, 5.0,
       "T  Tarn Nodeweave     1920x1080  scale 100%   60.0 fps  gpu   1.10 ms (max   3.50)  cpu  2.50 ms (max  7.25)\n"},
      {"Tarn Nodeweave", 640, 360, 0.5, noGpu, 5.0,
       "T  Tarn Nodeweave      640x360   scale  50%   60.0 fps  gpu  -1.00 ms (max   0.00)  cpu  2.50 ms (max  7.25)\n"},
      {"", 0, 0, 0.25, empty, 5.0,
       "T                        0x0     scale  25%    0.0 fps  gpu  -1.00 ms (max   0.00)  cpu  0.00 ms (max  0.00)\n"},
      {"ABCDEFGHIJKLMNOP", 123456, 7, 2.0, typical, 0.001,
       "T  ABCDEFGHIJKLMNOP  123456x7     scale 200%  300000.0 fps  gpu   1.10 ms (max   3.50)  cpu  2.50 ms (max  "
       "7.25)\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diagnostics::formatPerfLine("T", c.name, c.width, c.height, c.scale, c.window, c.seconds), c.expected);
  }
}

// ---- the shared check ---------------------------------------------------------------------

// Three candidate folders under a temporary root: documents, OneDrive and PUBLIC.
class PerfFolders : public ::testing::Test {
 protected:
  TempDir root;
  std::map<std::string, std::string> env;
  std::string documents = root.path + "/docs";

  void SetUp() override {
    env["OneDrive"] = root.path + "/onedrive";
    env["PUBLIC"] = root.path + "/public";
  }
  std::string folder(int i) const {
    const std::string folders[] = {documents + "/TarnFX/", env.at("OneDrive") + "/Documents/TarnFX/",
                                   env.at("PUBLIC") + "/Documents/TarnFX/"};
    return folders[i];
  }
  void makeFolder(int i) const { fs::create_directories(folder(i)); }
  void putMarker(int i, bool asFolder = false) const {
    makeFolder(i);
    if (asFolder) {
      fs::create_directory(folder(i) + "perf_on");
    } else {
      std::ofstream(folder(i) + "perf_on").put('\n');
    }
  }
  void removeMarker(int i) const { fs::remove_all(folder(i) + "perf_on"); }
  std::unique_ptr<PerfSharedCheck> makeShared(bool withCandidates = true) {
    PerfCandidateFolders::Sources sources{[this, withCandidates] { return withCandidates ? documents : ""; },
                                          withCandidates ? lookupIn(env) : lookupIn(noEnv_), '/'};
    return std::make_unique<PerfSharedCheck>(PerfCandidateFolders(sources), lookupIn(env), &platform::pathExists);
  }

 private:
  std::map<std::string, std::string> noEnv_;
};

using PerfSharedCheckTest = PerfFolders;

TEST_F(PerfSharedCheckTest, SwitchedByVariableOrFirstMarkerFound) {
  struct Case {
    const char* what;
    bool fxPerf;
    std::vector<int> markers;
    bool markerIsFolder;
    bool candidates;
    bool enabled;
    int logFolder;  // -1: empty (current directory)
  };
  const std::vector<Case> cases = {
      {"neither", false, {}, false, true, false, -1},
      {"variable alone logs to the first candidate", true, {}, false, true, true, 0},
      {"marker in a later folder", false, {2}, false, true, true, 2},
      {"first marker wins", false, {1, 2}, false, true, true, 1},
      {"marker wins over the variable's default folder", true, {2}, false, true, true, 2},
      {"a folder named perf_on is a marker too", false, {1}, true, true, true, 1},
      {"variable without candidates logs to the current directory", true, {}, false, false, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i) removeMarker(i);
    for (int i : c.markers) putMarker(i, c.markerIsFolder);
    if (c.fxPerf) {
      env["FX_PERF"] = "1";
    } else {
      env.erase("FX_PERF");
    }
    auto shared = makeShared(c.candidates);
    const PerfSharedCheck::Result& r = shared->check(100.0);
    EXPECT_EQ(r.enabled, c.enabled);
    EXPECT_EQ(r.markerFolder, c.logFolder < 0 ? std::string() : folder(c.logFolder));
  }
}

TEST_F(PerfSharedCheckTest, RefreshedAtMostEveryThreeSecondsUnlessFarAhead) {
  auto shared = makeShared();
  putMarker(1);
  EXPECT_TRUE(shared->check(100.0).enabled);
  removeMarker(1);
  EXPECT_TRUE(shared->check(102.9).enabled) << "still the result of 100 s";
  EXPECT_FALSE(shared->check(103.0).enabled);
  putMarker(1);
  EXPECT_FALSE(shared->check(105.9).enabled);
  // The next refresh is due at 106: a clock reading 95.9 s sees it 10.1 s ahead and refreshes.
  EXPECT_FALSE(shared->check(96.0).enabled) << "exactly 10 s ahead is still believed";
  EXPECT_TRUE(shared->check(95.9).enabled);
}

// ---- the monitor ----------------------------------------------------------------------------

class PerfMonitorTest : public PerfFolders {
 protected:
  FakeClock clock;
  fxtest::FakeGpuQueries gpu;
  std::unique_ptr<PerfSharedCheck> shared;

  void SetUp() override {
    PerfFolders::SetUp();
    shared = makeShared();
  }
  std::unique_ptr<PerfMonitor> makeMonitor() {
    return std::make_unique<PerfMonitor>("Tarn Nodeweave", clock, gpu, *shared);
  }
  // Frames 1/16 s apart, each taking `cpuMs` on the CPU and `gpuMs` on the GPU, until the
  // clock reaches `until` (frame starts before it).
  void runFrames(PerfMonitor& m, double until, double cpuMs = 2.5, double gpuMs = 1.5, int width = 640,
                 int height = 360, double scale = 1.0) {
    while (clock.t < until) {
      const double start = clock.t;
      m.frameBegin();
      gpu.gpuNow += static_cast<std::uint64_t>(gpuMs * 1e6);
      clock.t = start + cpuMs / 1000.0;
      m.frameEnd(width, height, scale);
      gpu.gpuNow += 1000000;
      clock.t = start + 1.0 / 16.0;
    }
  }
  std::vector<std::string> log(int i) const { return readLines(folder(i) + "perf.log"); }
};

TEST_F(PerfMonitorTest, VariableWritesOneLinePerWindowToFirstFolder) {
  env["FX_PERF"] = "";
  makeFolder(0);
  auto m = makeMonitor();
  runFrames(*m, 5.0);
  EXPECT_TRUE(log(0).empty()) << "no line before the window of 5 s has closed";
  // Frame 80 starts at 5 s and ends at 5.0025 s: 81 frames in 5.0025 s; the GPU times of
  // frames 0..79 have been collected, the last one is still in flight.
  runFrames(*m, 5.01);
  std::vector<std::string> lines = log(0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(afterTimestamp(lines[0]),
            "  Tarn Nodeweave      640x360   scale 100%   16.2 fps  gpu   1.50 ms (max   1.50)  cpu  2.50 ms (max  2.50)");
  // The next window opens at 5.0025 s; the maxima start again too.
  // It closes at the end of frame 161 (10.06375 s): 81 frames in 5.06125 s; its GPU
  // samples are frame 80 (1.5 ms, collected late) and frames 81..160 (0.75 ms).
  runFrames(*m, 10.07, 1.25, 0.75, 1280, 720, 0.5);
  lines = log(0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(afterTimestamp(lines[1]),
            "  Tarn Nodeweave     1280x720   scale  50%   16.0 fps  gpu   0.76 ms (max   1.50)  cpu  1.25 ms (max  1.25)");
  EXPECT_EQ(gpu.waitedReads, 0);
  EXPECT_EQ(gpu.misuse, 0);
}

TEST_F(PerfMonitorTest, BothOffWritesNothingAndTouchesNoQuery) {
  for (int i = 0; i < 3; ++i) makeFolder(i);
  auto m = makeMonitor();
  runFrames(*m, 20.0);
  EXPECT_FALSE(m->enabled());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(folder(i) + "perf.log"));
  EXPECT_EQ(gpu.calls, 0);
}

TEST_F(PerfMonitorTest, MarkerSwitchesOffWithinCheckPeriodAndOnWithFreshWindow) {
  putMarker(2);
  auto m = makeMonitor();
  runFrames(*m, 5.5);
  ASSERT_EQ(log(2).size(), 1u) << "the log is written next to the marker";
  removeMarker(2);
  // Checks run at 0, 3, 6 ... (each at the first frame at or after the time).
  runFrames(*m, 5.9);
  EXPECT_TRUE(m->enabled());
  runFrames(*m, 6.1);
  EXPECT_FALSE(m->enabled());
  runFrames(*m, 20.0);
  EXPECT_EQ(log(2).size(), 1u);
  // Switched on again at the check of 21 s: the first line comes 5 s later, counting only
  // the frames since then.
  putMarker(2);
  runFrames(*m, 26.0);
  EXPECT_TRUE(m->enabled());
  EXPECT_EQ(log(2).size(), 1u);
  runFrames(*m, 26.1);
  const std::vector<std::string> lines = log(2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(afterTimestamp(lines[1]).find(" 16.2 fps "), std::string::npos) << lines[1];
}

// Another instance refreshed the shared result just before the marker went away: an
// instance whose own check comes a little later adopts the stale answer for one more period.
TEST_F(PerfMonitorTest, StaleSharedAnswerKeepsAnotherInstanceOnUpToSixSeconds) {
  putMarker(0);
  auto first = makeMonitor();
  auto second = makeMonitor();
  first->frameBegin();  // refreshes the shared result at 0 s, next refresh at 3 s
  first->frameEnd(64, 64, 1.0);
  removeMarker(0);
  clock.t = 2.75;
  second->frameBegin();  // adopts the answer of 0 s; checks again at 5.75 s
  second->frameEnd(64, 64, 1.0);
  EXPECT_TRUE(second->enabled());
  clock.t = 3.0;
  first->frameBegin();
  EXPECT_FALSE(first->enabled());
  clock.t = 5.5;
  second->frameBegin();
  second->frameEnd(64, 64, 1.0);
  EXPECT_TRUE(second->enabled());
  clock.t = 5.75;
  second->frameBegin();
  EXPECT_FALSE(second->enabled());
}

TEST_F(PerfMonitorTest, GpuThatNeverAnswersIsNeverWaitedFor) {
  env["FX_PERF"] = "1";
  makeFolder(0);
  gpu.resultsReady = false;
  auto m = makeMonitor();
  runFrames(*m, 5.01);
  const std::vector<std::string> lines = log(0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(afterTimestamp(lines[0]),
            "  Tarn Nodeweave      640x360   scale 100%   16.2 fps  gpu  -1.00 ms (max   0.00)  cpu  2.50 ms (max  2.50)");
  // Four slots, a start and an end each; every later frame found its slot in flight.
  EXPECT_EQ(gpu.timestampsRecorded, 8);
  EXPECT_EQ(gpu.waitedReads, 0);
  EXPECT_EQ(gpu.misuse, 0);
}

TEST_F(PerfMonitorTest, SlotInFlightLeavesFramesUnmeasuredAndLateResultsCount) {
  env["FX_PERF"] = "1";
  makeFolder(0);
  auto m = makeMonitor();
  gpu.resultsReady = false;
  runFrames(*m, 1.0);  // 16 frames: only the first four are measured, at 1.5 ms
  EXPECT_EQ(gpu.timestampsRecorded, 8);
  gpu.resultsReady = true;
  // From now on every frame is measured, at 0.5 ms; the four late samples still count.
  runFrames(*m, 5.01, 2.5, 0.5);
  const std::vector<std::string> lines = log(0);
  ASSERT_EQ(lines.size(), 1u);
  // 4 samples of 1.5 ms and 64 of 0.5 ms (frames 16..79): mean 38 ms / 68.
  EXPECT_NE(lines[0].find("gpu   0.56 ms (max   1.50)"), std::string::npos) << lines[0];
  EXPECT_EQ(gpu.waitedReads, 0);
}

TEST_F(PerfMonitorTest, SamplesWhoseEndIsNotAfterStartAreDropped) {
  env["FX_PERF"] = "1";
  makeFolder(0);
  auto m = makeMonitor();
  runFrames(*m, 5.01, 2.5, 0.0);  // start and end timestamps equal
  const std::vector<std::string> lines = log(0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("gpu  -1.00 ms (max   0.00)"), std::string::npos) << lines[0];
}

TEST_F(PerfMonitorTest, UnwritableLogSkipsTheLineButStillResetsTheWindow) {
  env["FX_PERF"] = "1";  // the first candidate folder does not exist yet
  auto m = makeMonitor();
  runFrames(*m, 5.01);
  EXPECT_FALSE(fs::exists(folder(0)));
  makeFolder(0);
  runFrames(*m, 10.07, 1.0, 1.5);
  const std::vector<std::string> lines = log(0);
  ASSERT_EQ(lines.size(), 1u);
  // Only the second window's frames: a CPU maximum of the first window (2.5 ms) would show.
  EXPECT_NE(lines[0].find("cpu  1.00 ms (max  1.00)"), std::string::npos) << lines[0];
}

TEST_F(PerfMonitorTest, VariableWithoutCandidatesLogsInCurrentDirectory) {
  env["FX_PERF"] = "1";
  shared = makeShared(/*withCandidates=*/false);
  const fs::path before = fs::current_path();
  fs::current_path(root.path);
  auto m = makeMonitor();
  runFrames(*m, 5.01);
  fs::current_path(before);
  EXPECT_EQ(readLines(root.path + "/perf.log").size(), 1u);
}

TEST_F(PerfMonitorTest, CleanDeletesQueriesWhichTheNextMonitoredFrameMakesAgain) {
  env["FX_PERF"] = "1";
  auto m = makeMonitor();
  m->clean();
  EXPECT_TRUE(gpu.removed.empty()) << "nothing made yet, nothing to delete";
  runFrames(*m, 0.5);
  ASSERT_EQ(gpu.made.size(), 8u);
  EXPECT_EQ(gpu.liveCount(), 8u);
  m->clean();
  m->clean();
  EXPECT_EQ(gpu.removed, gpu.made);
  EXPECT_EQ(gpu.liveCount(), 0u);
  // Pending slots were forgotten with their queries: the new ones start empty at slot 0.
  runFrames(*m, 5.01);
  EXPECT_EQ(gpu.made.size(), 16u);
  EXPECT_EQ(gpu.misuse, 0);
  EXPECT_EQ(gpu.waitedReads, 0);
}

}  // namespace
