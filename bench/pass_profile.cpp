#include "bench/pass_profile.h"

#include <GL/glew.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_env.h"
#include "bench/draw_profiler.h"
#include "bench/plugin_run.h"
#include "bench/program_label.h"
#include "bench/stderr_capture.h"

namespace bench {

namespace {

// One pass of the frame: the n-th draw with this program in this section, at this size.
struct PassKey {
  int group;
  std::string label;
  int occurrence;
  int width, height;
  bool operator<(const PassKey& o) const {
    return std::tie(group, label, occurrence, width, height) < std::tie(o.group, o.label, o.occurrence, o.width, o.height);
  }
};

struct PassRow {
  PassKey key;
  std::vector<Cost> costs;
};

std::string labelOf(const DrawRecord& r) { return r.program ? programLabel(fragmentText(r.program)) : "(clear)"; }

// The draws of every profiled frame folded into rows, in the order of first appearance.
class PassTable {
 public:
  void addFrame(const std::vector<DrawRecord>& draws) {
    std::map<std::pair<int, std::string>, int> seen;
    for (const DrawRecord& d : draws) {
      const std::string label = labelOf(d);
      const PassKey key{d.group, label, seen[{d.group, label}]++, d.width, d.height};
      auto it = index_.find(key);
      if (it == index_.end()) {
        it = index_.emplace(key, rows_.size()).first;
        rows_.push_back(PassRow{key, {}});
      }
      rows_[it->second].costs.push_back(d.cost);
    }
  }
  const std::vector<PassRow>& rows() const { return rows_; }

 private:
  std::map<PassKey, std::size_t> index_;
  std::vector<PassRow> rows_;
};

const char* groupName(int g) { return g >= 0 && g < 8 ? kPassGroupNames[g] : "-"; }

void printSetting(const Scenario& s, const PassTable& table, const Cost& frame, const Cost& copy, int frames) {
  double drawsCpu = 0;
  std::array<double, 8> groupCpu{};
  for (const PassRow& r : table.rows()) {
    // Per frame: a pass that ran in some frames only counts for its share of them.
    const double cpu = median(r.costs).cpu * static_cast<double>(r.costs.size()) / frames;
    drawsCpu += cpu;
    if (r.key.group >= 0 && r.key.group < 8) groupCpu[static_cast<std::size_t>(r.key.group)] += cpu;
  }
  std::printf("\n  %s: frame %.2f ms CPU (%.1f x copy), %.2f ms wall; its draws %.2f ms CPU, the rest %.2f ms\n", s.name,
              frame.cpu, frame.cpu / copy.cpu, frame.wall, drawsCpu, frame.cpu - drawsCpu);
  std::printf("    sections, CPU ms (x copy):");
  for (std::size_t g = 0; g < groupCpu.size(); ++g) {
    if (groupCpu[g] > 0) std::printf("  %s %.2f (%.1f)", kPassGroupNames[g], groupCpu[g], groupCpu[g] / copy.cpu);
  }
  std::printf("\n    %-7s %-30s %11s %9s %8s %7s %9s %3s\n", "section", "pass", "viewport", "CPU ms", "x copy", "share",
              "wall ms", "n");
  for (const PassRow& r : table.rows()) {
    const Cost c = median(r.costs);
    std::string name = r.key.label;
    if (r.key.occurrence > 0) name += " #" + std::to_string(r.key.occurrence + 1);
    const std::string viewport = std::to_string(r.key.width) + "x" + std::to_string(r.key.height);
    std::printf("    %-7s %-30s %11s %9.3f %8.2f %6.1f%% %9.3f %3zu\n", groupName(r.key.group), name.c_str(),
                viewport.c_str(), c.cpu, c.cpu / copy.cpu, 100.0 * c.cpu / frame.cpu, c.wall, r.costs.size());
  }
  std::fflush(stdout);
}

bool profileSetting(const host::PluginLibrary& lib, const Scenario& s, const InputSequence& input,
                    const host::HostFramebuffer& out, const Options& o, const Cost& copy) {
  auto run = PluginRun::start(lib, out, s);
  if (!run || !run->run(input, out, o.warm)) return false;
  PassTable table;
  std::vector<Cost> frames;
  for (int i = 0; i < o.passProfileFrames; ++i) {
    glFinish();
    beginDrawProfile();
    const CostMeter meter;
    const bool ok = run->frame(input, out);
    glFinish();
    const Cost c = meter.elapsed();
    const std::vector<DrawRecord> draws = endDrawProfile();
    if (!ok) return false;
    frames.push_back(c);
    table.addFrame(draws);
  }
  printSetting(s, table, median(frames), copy, o.passProfileFrames);
  return true;
}

}  // namespace

int runPassProfile(const Options& o) {
  auto context = startGl();
  if (!context) return 1;
  watchPrograms();
  // The pass timer's sections name the draws; its lines on standard error are not needed.
  setenv("FX_PASS_TIMES", "1", 1);
  auto lib = loadPlugin(o.plugin);
  unsetenv("FX_PASS_TIMES");
  if (!lib) return 1;
  std::printf("per-pass profile of %s\n"
              "each draw bounded by glFinish on both sides; CPU ms of the whole process (all llvmpipe threads),\n"
              "medians over %d frames after %d warm-up frames; x copy: multiples of the bare copy's CPU time\n",
              o.plugin.c_str(), o.passProfileFrames, o.warm);
  StderrCapture quiet;
  const bool capturing = quiet.begin();
  int status = 0;
  for (const Size& size : o.sizes) {
    host::HostFramebuffer out = host::HostFramebuffer::create(size.w, size.h);
    InputSequence input;
    CopyBaseline copy;
    if (!input.create(size.w, size.h, cutOutPath()) || !copy.create()) return 1;
    const Cost copyCost = copyMedian(copy, input, out, o.warm, o.frames);
    std::printf("\n== %dx%d (input: %s; load average %.2f): copy %.3f ms CPU, %.3f ms wall ==\n", size.w, size.h,
                input.usedPng() ? "fireman240a.png cut-out" : "drawn cut-out", loadAverage(), copyCost.cpu,
                copyCost.wall);
    for (const Scenario& s : chosenScenarios(o)) {
      if (!profileSetting(*lib, s, input, out, o, copyCost)) {
        std::printf("\n  %s: failed\n", s.name);
        status = 1;
      }
    }
    copy.release();
    input.release();
    out.release();
  }
  if (capturing) {
    // Anything but the pass timer's own lines still goes to standard error.
    const std::string text = quiet.end();
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      if (!line.empty() && line.rfind("passes ms:", 0) != 0) std::fprintf(stderr, "%s\n", line.c_str());
      at = end + 1;
    }
  }
  return status;
}

}  // namespace bench
