#include "bench/build_comparison.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_env.h"
#include "bench/network_coverage.h"
#include "bench/plugin_run.h"
#include "bench/setting_comparison.h"

namespace bench {

namespace {

// One build's instance of a setting and of the same setting without the network.
struct BuildRuns {
  std::unique_ptr<PluginRun> picture, background;

  static BuildRuns start(const host::PluginLibrary& lib, const host::HostFramebuffer& out, const Scenario& s) {
    return {PluginRun::start(lib, out, s), PluginRun::start(lib, out, withoutNetwork(s))};
  }
  bool ready() const { return picture && background; }
  // Draws the next frame of both; the picture is read, the network measured against the background.
  bool frame(const InputSequence& input, const host::HostFramebuffer& out, host::Image* image,
             NetworkCoverage* network) {
    if (!background->frame(input, out)) return false;
    glFinish();
    const host::Image under = out.read();
    if (!picture->frame(input, out)) return false;
    glFinish();
    *image = out.read();
    network->add(measureNetwork(*image, under));
    return true;
  }
};

struct ComparedSetting {
  SettingResult pictures;
  NetworkCoverage networkA, networkB;
};

// Frames 0 .. n-1 of one setting through both builds, side by side.
ComparedSetting compareSetting(const host::PluginLibrary& libA, const host::PluginLibrary& libB, const Scenario& s,
                               const InputSequence& input, const host::HostFramebuffer& outA,
                               const host::HostFramebuffer& outB, int frames) {
  ComparedSetting r;
  BuildRuns runA = BuildRuns::start(libA, outA, s);
  BuildRuns runB = BuildRuns::start(libB, outB, s);
  if (!runA.ready() || !runB.ready()) return r;
  for (int i = 0; i < frames; ++i) {
    host::Image a, b;
    if (!runA.frame(input, outA, &a, &r.networkA) || !runB.frame(input, outB, &b, &r.networkB)) return r;
    r.pictures.add(i, std::move(a), std::move(b));
  }
  r.pictures.ran = true;
  return r;
}

// A's figure against B's, in per cent of B's.
double change(double b, double a) { return b != 0.0 ? 100.0 * (a - b) / b : 0.0; }

}  // namespace

int runComparison(const Options& o) {
  auto context = startGl();
  if (!context) return 1;
  prepareComparableRuns();
  auto libA = loadPlugin(o.plugin);
  auto libB = loadPlugin(o.comparePlugin);
  if (!libA || !libB) return 1;

  const std::vector<Size> sizes = comparedSizes(o);
  std::printf("A/B: A = %s\n     B = %s\n", o.plugin.c_str(), o.comparePlugin.c_str());
  std::printf("frames 0..%d of each setting from a fresh instance of each build, same input, host times\n"
              "(FX_DEMO_CLOCK) and parameters; a pixel is within when no channel differs by more than 1/255\n"
              "network: the share of pixels more than %d levels from the same setting drawn with Density 0, and\n"
              "their mean distance from it in levels, for B (the build compared against), then A's change\n",
              o.compareFrames - 1, NetworkCoverage::kShowingLevels);
  std::printf("  %-10s %-10s %6s %12s %12s %12s %9s %12s   %-26s %s\n", "size", "setting", "frames", "within 1/255",
              "within 8/255", "equal", "max diff", "worst frame", "network share (change)", "mean distance (change)");

  int status = 0;
  Lowest lowest;
  for (const Size& size : sizes) {
    host::HostFramebuffer outA = host::HostFramebuffer::create(size.w, size.h);
    host::HostFramebuffer outB = host::HostFramebuffer::create(size.w, size.h);
    InputSequence input;
    if (!input.create(size.w, size.h, cutOutPath())) return 1;
    for (const Scenario& s : chosenScenarios(o)) {
      const ComparedSetting c = compareSetting(*libA, *libB, s, input, outA, outB, o.compareFrames);
      const SettingResult& r = c.pictures;
      if (!r.ran) {
        std::printf("  %-10s %-10s failed: a build refused the instance or a frame\n", sizeName(size).c_str(), s.name);
        status = 1;
        continue;
      }
      std::printf("  %-10s %-10s %6d %11.4f%% %11.4f%% %11.4f%% %9d %6d (%.4f%%)   %8.4f%% (%+7.3f%%)   %8.3f (%+7.3f%%)"
                  "   load average %.2f\n",
                  sizeName(size).c_str(), s.name, o.compareFrames, 100.0 * r.total.withinShare(),
                  100.0 * r.total.nearShare(), 100.0 * r.total.equalShare(), r.total.maxLevels, r.worst.index,
                  100.0 * r.worst.diff.withinShare(), 100.0 * c.networkB.share(),
                  change(c.networkB.share(), c.networkA.share()), c.networkB.meanDistance(),
                  change(c.networkB.meanDistance(), c.networkA.meanDistance()), loadAverage());
      std::fflush(stdout);
      lowest.note(r.total, std::string(s.name) + " at " + sizeName(size));
      if (!o.compareDump.empty() && r.total.maxLevels > 1) dumpWorst(o.compareDump, s.name, size, r.worst);
    }
    input.release();
    outA.release();
    outB.release();
  }
  lowest.print();
  return status;
}

}  // namespace bench
