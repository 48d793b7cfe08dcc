#include "bench/build_comparison.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_env.h"
#include "bench/plugin_run.h"
#include "bench/setting_comparison.h"

namespace bench {

namespace {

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
    r.add(i, outA.read(), outB.read());
  }
  r.ran = true;
  return r;
}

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
              "(FX_DEMO_CLOCK) and parameters; a pixel is within when no channel differs by more than 1/255\n",
              o.compareFrames - 1);
  std::printf("  %-10s %-10s %6s %12s %12s %9s %12s\n", "size", "setting", "frames", "within 1/255", "equal",
              "max diff", "worst frame");

  int status = 0;
  Lowest lowest;
  for (const Size& size : sizes) {
    host::HostFramebuffer outA = host::HostFramebuffer::create(size.w, size.h);
    host::HostFramebuffer outB = host::HostFramebuffer::create(size.w, size.h);
    InputSequence input;
    if (!input.create(size.w, size.h, cutOutPath())) return 1;
    for (const Scenario& s : chosenScenarios(o)) {
      const SettingResult r = compareSetting(*libA, *libB, s, input, outA, outB, o.compareFrames);
      if (!r.ran) {
        std::printf("  %-10s %-10s failed: a build refused the instance or a frame\n", sizeName(size).c_str(), s.name);
        status = 1;
        continue;
      }
      std::printf("  %-10s %-10s %6d %11.4f%% %11.4f%% %9d %6d (%.4f%%)   load average %.2f\n",
                  sizeName(size).c_str(), s.name, o.compareFrames, 100.0 * r.total.withinShare(),
                  100.0 * r.total.equalShare(), r.total.maxLevels, r.worst.index, 100.0 * r.worst.diff.withinShare(),
                  loadAverage());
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
