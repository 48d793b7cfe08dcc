// The frame benchmark of Tarn Nodeweave on Mesa llvmpipe. It drives the built plug-in
// through plugMain as a host does and prints, per output size, the whole frame of several
// settings, the GPU time of each pass group, and two baselines of the same size (a bare
// texture copy and a pass-through plug-in on the kit), every figure also as a ratio to
// the copy. It also counts heap allocations per frame and measures instantiation.
// Usage: see bench/README.md, or run with --help.
#include <GL/glew.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/bench_env.h"
#include "bench/build_comparison.h"
#include "bench/callgrind_report.h"
#include "bench/copy_baseline.h"
#include "bench/driver_comparison.h"
#include "bench/input_sequence.h"
#include "bench/instantiation.h"
#include "bench/options.h"
#include "bench/pass_profile.h"
#include "bench/plugin_run.h"
#include "bench/scenarios.h"
#include "bench/pass_window.h"
#include "bench/stderr_capture.h"
#include "bench/timing.h"
#include "host/gl_context.h"
#include "host/plugin_library.h"

#ifdef TARNFX_HAVE_CALLGRIND
#include <valgrind/callgrind.h>
#endif

namespace {

using bench::Options;
using bench::Size;
using bench::chosenScenarios;
using bench::copyMedian;
using bench::cutOutPath;
using bench::loadAverage;
using bench::loadPlugin;

struct SizeFigures {
  bench::Cost copy;
  bench::Cost passThrough;
  bench::AllocCounts passThroughAllocs;
  std::map<std::string, bench::SettingFigures> settings;
};

double perFrame(std::uint64_t n, int frames) { return frames > 0 ? static_cast<double>(n) / frames : 0.0; }

void printCost(const char* name, const bench::Cost& c, const bench::Cost& copy) {
  std::printf("  %-16s %9.2f %7.1f %9.2f %7.1f", name, c.wall, c.wall / copy.wall, c.cpu, c.cpu / copy.cpu);
}

bool benchSize(const Options& o, const Size& size, bench::PassWindows& windows, const host::PluginLibrary& passLib,
               SizeFigures* fig) {
  host::HostFramebuffer out = host::HostFramebuffer::create(size.w, size.h);
  bench::InputSequence input;
  if (!input.create(size.w, size.h, cutOutPath())) return false;
  bench::CopyBaseline copy;
  if (!copy.create()) return false;
  std::printf("\n== %dx%d (input: %s; load average %.2f) ==\n", size.w, size.h,
              input.usedPng() ? "fireman240a.png cut-out" : "drawn cut-out", loadAverage());

  const bench::Cost copyBefore = copyMedian(copy, input, out, o.warm, o.frames);
  if (auto pass = bench::PluginRun::start(passLib, out, bench::Scenario{"passthrough", {}})) {
    pass->run(input, out, o.warm);
    std::vector<bench::Cost> times;
    for (int i = 0; i < o.frames; ++i) times.push_back(pass->timedFrame(input, out));
    fig->passThrough = bench::median(times);
    fig->passThroughAllocs = pass->countAllocations(input, out, 2);
  }
  const bench::Cost copyAfter = copyMedian(copy, input, out, o.warm, o.frames);
  fig->copy = {0.5 * (copyBefore.wall + copyAfter.wall), 0.5 * (copyBefore.cpu + copyAfter.cpu)};

  std::printf("  frames bounded by glFinish, medians; wall ms and CPU ms of the whole process, each also\n"
              "  as a multiple of the copy; groups: GPU ms per frame from the plug-in's timer (x copy wall)\n");
  std::printf("  %-16s %9s %7s %9s %7s %3s", "", "wall ms", "x copy", "CPU ms", "x copy", "n");
  for (const char* g : bench::kPassGroupNames) std::printf(" %14s", g);
  std::printf("   allocs/frame: plug-in, driver\n");
  printCost("copy baseline", fig->copy, fig->copy);
  std::printf(" %3d   (wall %.3f before, %.3f after the pass-through)\n", o.frames, copyBefore.wall, copyAfter.wall);
  printCost("kit pass-through", fig->passThrough, fig->copy);
  std::printf(" %3d %*s   %.1f, %.1f\n", o.frames, 8 * 15, "", perFrame(fig->passThroughAllocs.plugin, 2),
              perFrame(fig->passThroughAllocs.driver, 2));
  std::fflush(stdout);

  for (const bench::Scenario& s : chosenScenarios(o)) {
    bench::SettingFigures sf;
    // The default setting's groups are compared across sizes: it always gets a full window.
    const bool fullWindow = std::string(s.name) == "default";
    if (!windows.measure(s, input, out, o.budgetSeconds, fullWindow, &sf)) {
      std::printf("  %-16s failed\n", s.name);
      continue;
    }
    printCost(s.name, sf.frame, fig->copy);
    std::printf(" %3d", sf.frames);
    for (double v : sf.groups) std::printf(" %7.2f(%5.1f)", v, v / fig->copy.wall);
    std::printf("   %.1f, %.1f\n", perFrame(sf.allocs.plugin, sf.allocFrames), perFrame(sf.allocs.driver, sf.allocFrames));
    std::fflush(stdout);
    fig->settings[s.name] = sf;
  }

  copy.release();
  input.release();
  out.release();
  return true;
}

const SizeFigures* figuresAt(const std::map<std::pair<int, int>, SizeFigures>& all, int w, int h) {
  auto it = all.find({w, h});
  return it == all.end() ? nullptr : &it->second;
}

const bench::SettingFigures* settingAt(const SizeFigures* fig, const char* name) {
  if (!fig) return nullptr;
  auto it = fig->settings.find(name);
  return it == fig->settings.end() ? nullptr : &it->second;
}

// Budgets on CPU time, as a multiple of another figure at the same size: of the bare copy
// (`reference` null) or of another setting's frame.
struct RatioBudget {
  int w, h;
  const char* setting;
  const char* reference;
  double limit;
};
constexpr RatioBudget kRatioBudgets[] = {
    {1920, 1080, "default", nullptr, 10.0},   {1280, 720, "default", nullptr, 12.0},
    {1280, 720, "person", "default", 1.1},    {1920, 1080, "person", "default", 1.1},
    {1280, 720, "studio3d", "default", 1.25}, {1920, 1080, "studio3d", "default", 1.25},
    {1280, 720, "sparks", "default", 1.5},    {1920, 1080, "sparks", "default", 1.5},
    {1280, 720, "gasfire", "default", 1.5},   {1920, 1080, "gasfire", "default", 1.5},
    {1280, 720, "pieces96", "default", 1.5},  {1920, 1080, "pieces96", "default", 1.5},
};

// The analysis groups ("stab" + "fields") at 720p, as a multiple of the copy.
struct AnalysisBudget {
  const char* setting;
  double limit;
};
constexpr AnalysisBudget kAnalysisBudgets[] = {{"default", 3.0}, {"person", 4.0}};

void printRatioBudget(const SizeFigures& fig, const RatioBudget& b) {
  const bench::SettingFigures* setting = settingAt(&fig, b.setting);
  if (!setting) return;
  double below = fig.copy.cpu;
  if (b.reference) {
    const bench::SettingFigures* ref = settingAt(&fig, b.reference);
    if (!ref) return;
    below = ref->frame.cpu;
  }
  if (!(below > 0)) return;
  const double r = setting->frame.cpu / below;
  std::printf("  %s %dx%d / %s: %.2f in CPU time   (budget <= %.2f)%s\n", b.setting, b.w, b.h,
              b.reference ? b.reference : "copy", r, b.limit, r <= b.limit ? "" : "  MISSED");
}

void printBudgets(const std::map<std::pair<int, int>, SizeFigures>& all, const bench::InstantiationFigures& inst,
                  bool haveInst) {
  std::printf("\n== budgets ==\n");
  for (const RatioBudget& b : kRatioBudgets) {
    if (const SizeFigures* fig = figuresAt(all, b.w, b.h)) printRatioBudget(*fig, b);
  }
  // The analysis groups ("stab" + "fields", GPU ms from the plug-in's timer) at 720p against
  // the copy's wall time (on one llvmpipe thread, wall time is CPU time).
  const SizeFigures* s720 = figuresAt(all, 1280, 720);
  for (const AnalysisBudget& b : kAnalysisBudgets) {
    const bench::SettingFigures* low = settingAt(s720, b.setting);
    if (!low || !(s720->copy.wall > 0)) continue;
    const double ms = low->groups[0] + low->groups[1];
    const double r = ms / s720->copy.wall;
    std::printf("  stab+fields 1280x720 (%s) / copy: %.2f / %.2f ms = %.2f   (budget <= %.0f)%s\n", b.setting, ms,
                s720->copy.wall, r, b.limit, r <= b.limit ? "" : "  MISSED");
  }
  double worst = 0;
  for (const auto& [size, fig] : all) {
    for (const auto& [name, sf] : fig.settings) worst = std::max(worst, perFrame(sf.allocs.plugin, sf.allocFrames));
  }
  std::printf("  plug-in heap allocations per frame in steady state, worst setting: %.1f   (budget 0)%s\n", worst,
              worst == 0 ? "" : "  MISSED");
  if (haveInst) {
    const double r = inst.first.ms > 0 ? inst.second.ms / inst.first.ms : 0.0;
    std::printf("  instantiation: first %.2f ms (%d program and shader names, %d live programs); second %.3f ms (%d names, %d programs)\n",
                inst.first.ms, inst.first.programNames, inst.first.livePrograms, inst.second.ms,
                inst.second.programNames, inst.second.livePrograms);
    std::printf("  second / first instance: %.4f   (budget < 0.1 and no program compiled)%s\n", r,
                r < 0.1 && inst.second.programNames == 0 ? "" : "  MISSED");
    const double again = inst.first.ms > 0 ? inst.again.ms / inst.first.ms : 0.0;
    std::printf("  an instance after the last one went: %.3f ms (%d names, %d programs), %.4f of the first"
                "   (budget < 0.1 and no program compiled)%s\n",
                inst.again.ms, inst.again.programNames, inst.again.livePrograms, again,
                again < 0.1 && inst.again.programNames == 0 ? "" : "  MISSED");
  }
}

int runBench(const Options& o) {
  auto context = bench::startGl();
  if (!context) return 1;
  std::string error;
  bench::setPluginObjectWords({"TarnNodeweave", "TarnBenchPassThrough"});
  bench::primeAllocCounter();
  std::printf("Tarn Nodeweave frame benchmark on %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));

  // Instantiation first, while nothing of the plug-in is on the context yet.
  bench::InstantiationFigures inst;
  host::HostFramebuffer instOut = host::HostFramebuffer::create(1280, 720);
  const bool haveInst = bench::measureInstantiation(o.plugin, instOut, &inst, &error);
  instOut.release();
  if (!haveInst) std::fprintf(stderr, "tarnfx_bench: instantiation: %s\n", error.c_str());

  auto passLib = loadPlugin(TARNFX_PASSTHROUGH_PATH);
  // The pass timer is switched on while the library loads, for the life of that copy.
  setenv("FX_PASS_TIMES", "1", 1);
  auto timedLib = loadPlugin(o.plugin);
  unsetenv("FX_PASS_TIMES");
  if (!passLib || !timedLib) return 1;
  bench::PassWindows windows;
  if (!windows.create(*timedLib, cutOutPath(), &error)) {
    std::fprintf(stderr, "tarnfx_bench: %s\n", error.c_str());
    return 1;
  }

  std::map<std::pair<int, int>, SizeFigures> all;
  for (const Size& s : o.sizes) {
    SizeFigures fig;
    if (!benchSize(o, s, windows, *passLib, &fig)) {
      std::fprintf(stderr, "tarnfx_bench: %dx%d could not be set up\n", s.w, s.h);
      return 1;
    }
    all[{s.w, s.h}] = std::move(fig);
  }
  windows.release();
  printBudgets(all, inst, haveInst);
  return 0;
}

// Profile mode: runs untimed frames of every scenario and, under callgrind, dumps one
// profile per scenario covering `frames` frames of plugMain only.
int runCallgrind(const Options& o) {
#ifndef TARNFX_HAVE_CALLGRIND
  (void)o;
  std::fprintf(stderr, "tarnfx_bench: built without valgrind/callgrind.h\n");
  return 1;
#else
  auto context = bench::startGl();
  if (!context) return 1;
  unsetenv("FX_PASS_TIMES");
  auto lib = loadPlugin(o.plugin);
  if (!lib) return 1;
  const Size size = o.sizes.front();
  host::HostFramebuffer out = host::HostFramebuffer::create(size.w, size.h);
  bench::InputSequence input;
  if (!input.create(size.w, size.h, cutOutPath())) return 1;
  for (const bench::Scenario& s : chosenScenarios(o)) {
    auto run = bench::PluginRun::start(*lib, out, s);
    if (!run || !run->run(input, out, o.warm)) return 1;
    // Instrumented only while the host calls the plug-in: the driver's rendering, which
    // runs mostly in glFinish afterwards, would otherwise make the run far too slow.
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < o.callgrindFrames; ++i) {
      CALLGRIND_START_INSTRUMENTATION;
      const bool ok = run->frame(input, out);
      CALLGRIND_STOP_INSTRUMENTATION;
      glFinish();
      if (!ok) return 1;
    }
    CALLGRIND_DUMP_STATS_AT(s.name);
  }
  input.release();
  out.release();
  return 0;
#endif
}

int runReports(const Options& o) {
  int status = 0;
  std::printf("plug-in CPU work per frame (instructions; callgrind, plugMain only)\n");
  std::printf("  %-10s %12s %12s %12s %14s\n", "scenario", "plug-in", "(own code)", "(C/C++ rt)", "GL driver calls");
  std::vector<bench::CallgrindSplit> splits;
  for (const std::string& file : o.reports) {
    bench::CallgrindSplit s;
    std::string error;
    if (!bench::readCallgrind(file, "TarnNodeweave", &s, &error)) {
      std::fprintf(stderr, "tarnfx_bench: %s\n", error.c_str());
      status = 1;
      continue;
    }
    splits.push_back(s);
  }
  const double n = o.callgrindFrames > 0 ? o.callgrindFrames : 1;
  auto perFrame = [n](std::uint64_t v) { return static_cast<double>(v) / n; };
  std::uint64_t worst = 0;
  for (const bench::CallgrindSplit& s : splits) {
    std::printf("  %-10s %12.0f %12.0f %12.0f %14.0f\n", s.description.c_str(), perFrame(s.pluginWork()),
                perFrame(s.pluginSelf), perFrame(s.pluginRuntime), perFrame(s.pluginDriver));
    worst = std::max(worst, static_cast<std::uint64_t>(perFrame(s.pluginWork())));
  }
  if (!splits.empty()) {
    std::printf("  worst scenario: %llu instructions per frame   (budget < 50000)%s\n",
                static_cast<unsigned long long>(worst), worst < 50000 ? "" : "  MISSED");
    std::printf("  heaviest plug-in functions of '%s' (instructions per frame, with the runtime they call):\n",
                splits.front().description.c_str());
    for (const auto& [fn, cost] : splits.front().topPlugin) std::printf("    %10.0f  %s\n", perFrame(cost), fn.c_str());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!bench::parseOptions(argc, argv, &o)) {
    std::fputs(bench::kUsage, stderr);
    return 2;
  }
  if (!o.reports.empty()) return runReports(o);
  if (!o.comparePlugin.empty()) return bench::runComparison(o);
  if (!o.compareDriver.empty()) return bench::runDriverComparison(o);
  if (!o.renderFramesDir.empty()) return bench::renderComparisonFrames(o);
  if (o.passProfileFrames > 0) return bench::runPassProfile(o);
  if (o.callgrindFrames > 0) return runCallgrind(o);
  return runBench(o);
}
