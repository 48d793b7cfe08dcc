#include "bench/build_comparison.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_env.h"
#include "bench/picture_diff.h"
#include "bench/plugin_run.h"
#include "host/image_io.h"

namespace bench {

namespace {

// The worst frame of one setting, for the pictures written with --compare-dump.
struct WorstFrame {
  int index = -1;
  PictureDiff diff;
  host::Image a, b;

  // Fewer pixels within the tolerance first, then the larger difference.
  bool worseThanThis(const PictureDiff& d) const {
    return index < 0 || d.withinShare() < diff.withinShare() ||
           (d.withinShare() == diff.withinShare() && d.maxLevels > diff.maxLevels);
  }
};

struct SettingResult {
  bool ran = false;
  PictureDiff total;
  WorstFrame worst;
};

void dumpWorst(const std::string& folder, const char* setting, const Size& size, const WorstFrame& w) {
  const std::string stem = folder + "/" + setting + "_" + std::to_string(size.w) + "x" + std::to_string(size.h) +
                           "_frame" + std::to_string(w.index);
  std::string error;
  const bool ok = host::writePng(stem + "_a.png", w.a, &error) && host::writePng(stem + "_b.png", w.b, &error) &&
                  host::writePng(stem + "_diff.png", differencePicture(w.a, w.b), &error);
  if (!ok) std::fprintf(stderr, "tarnfx_bench: %s\n", error.c_str());
}

// Frames 0 .. n-1 of one setting through both builds, side by side.
SettingResult compareSetting(const host::PluginLibrary& libA, const host::PluginLibrary& libB, const Scenario& s,
                             const InputSequence& input, const host::HostFramebuffer& outA,
                             const host::HostFramebuffer& outB, int frames) {
  SettingResult r;
  auto runA = PluginRun::start(libA, outA, s);
  auto runB = PluginRun::start(libB, outB, s);
  if (!runA || !runB) return r;
  for (int i = 0; i < frames; ++i) {
    if (!runA->frame(input, outA) || !runB->frame(input, outB)) return r;
    glFinish();
    host::Image a = outA.read();
    host::Image b = outB.read();
    const PictureDiff d = comparePictures(a, b);
    r.total.add(d);
    if (r.worst.worseThanThis(d)) r.worst = WorstFrame{i, d, std::move(a), std::move(b)};
  }
  r.ran = true;
  return r;
}

}  // namespace

int runComparison(const Options& o) {
  auto context = startGl();
  if (!context) return 1;
  // The shader clock follows the host's time, so both builds draw the same instant.
  setenv("FX_DEMO_CLOCK", "1", 1);
  unsetenv("FX_PASS_TIMES");
  unsetenv("FX_PERF");
  auto libA = loadPlugin(o.plugin);
  auto libB = loadPlugin(o.comparePlugin);
  if (!libA || !libB) return 1;

  const std::vector<Size> sizes = o.sizesGiven ? o.sizes : std::vector<Size>{{640, 360}, {1280, 720}};
  std::printf("A/B: A = %s\n     B = %s\n", o.plugin.c_str(), o.comparePlugin.c_str());
  std::printf("frames 0..%d of each setting from a fresh instance of each build, same input, host times\n"
              "(FX_DEMO_CLOCK) and parameters; a pixel is within when no channel differs by more than 1/255\n",
              o.compareFrames - 1);
  std::printf("  %-10s %-10s %6s %12s %12s %9s %12s\n", "size", "setting", "frames", "within 1/255", "equal",
              "max diff", "worst frame");

  int status = 0;
  double lowest = 2.0;
  std::string lowestAt;
  for (const Size& size : sizes) {
    host::HostFramebuffer outA = host::HostFramebuffer::create(size.w, size.h);
    host::HostFramebuffer outB = host::HostFramebuffer::create(size.w, size.h);
    InputSequence input;
    if (!input.create(size.w, size.h, cutOutPath())) return 1;
    for (const Scenario& s : chosenScenarios(o)) {
      const SettingResult r = compareSetting(*libA, *libB, s, input, outA, outB, o.compareFrames);
      const std::string sizeName = std::to_string(size.w) + "x" + std::to_string(size.h);
      if (!r.ran) {
        std::printf("  %-10s %-10s failed: a build refused the instance or a frame\n", sizeName.c_str(), s.name);
        status = 1;
        continue;
      }
      std::printf("  %-10s %-10s %6d %11.4f%% %11.4f%% %9d %6d (%.4f%%)   load average %.2f\n", sizeName.c_str(),
                  s.name, o.compareFrames, 100.0 * r.total.withinShare(), 100.0 * r.total.equalShare(),
                  r.total.maxLevels, r.worst.index, 100.0 * r.worst.diff.withinShare(), loadAverage());
      std::fflush(stdout);
      if (r.total.withinShare() < lowest) {
        lowest = r.total.withinShare();
        lowestAt = std::string(s.name) + " at " + sizeName;
      }
      if (!o.compareDump.empty() && r.total.maxLevels > 1) dumpWorst(o.compareDump, s.name, size, r.worst);
    }
    input.release();
    outA.release();
    outB.release();
  }
  if (!lowestAt.empty()) {
    std::printf("  lowest share within 1/255: %.4f%% (%s)   (bar >= 99.9%%)%s\n", 100.0 * lowest, lowestAt.c_str(),
                lowest >= 0.999 ? "" : "  MISSED");
  }
  return status;
}

}  // namespace bench
