#include "bench/pass_window.h"

#include <algorithm>
#include <cmath>

#include "bench/stderr_capture.h"
#include "bench/timing.h"

namespace bench {

namespace {
constexpr int kWindow = 30;
constexpr int kPadW = 64, kPadH = 36;
}  // namespace

bool PassWindows::create(const host::PluginLibrary& timedLib, const std::string& cutOut, std::string* error) {
  lib_ = &timedLib;
  padOut_ = host::HostFramebuffer::create(kPadW, kPadH);
  if (!padInput_.create(kPadW, kPadH, cutOut)) return false;
  padRun_ = PluginRun::start(timedLib, padOut_, Scenario{"pad", {}});
  if (!padRun_) {
    if (error) *error = "cannot instantiate the pad instance";
    return false;
  }
  // A window of the pad alone gives its mean, to take out of shared windows later.
  StderrCapture capture;
  if (!pad(2 * kWindow) || !capture.begin()) return false;
  const bool ok = pad(kWindow);
  const std::string text = capture.end();
  if (!ok || !lastPassTimes(text, &padMean_)) {
    if (error) *error = "the pass timer printed nothing: was FX_PASS_TIMES set when the library loaded?";
    return false;
  }
  return true;
}

void PassWindows::release() {
  padRun_.reset();
  padInput_.release();
  padOut_.release();
}

bool PassWindows::pad(int calls) {
  if (calls <= 0) return true;
  const bool ok = padRun_->run(padInput_, padOut_, calls);
  calls_ += static_cast<unsigned long long>(calls);
  return ok;
}

bool PassWindows::measure(const Scenario& scenario, const InputSequence& input, const host::HostFramebuffer& out,
                          double budgetSeconds, bool fullWindow, SettingFigures* fig) {
  auto run = PluginRun::start(*lib_, out, scenario);
  if (!run) return false;
  const double start = nowMs();
  const double budgetMs = budgetSeconds * 1000.0;

  // Settle: programs compiled on first use, histories warmed up, pieces flying. A setting
  // that steps a parameter through its values runs each of them first: each may draw with
  // programs of its own.
  const int least = std::max(2, static_cast<int>(scenario.cycle.values.size()));
  double last = 0;
  int settled = 0;
  while (settled < std::max(8, least) && (settled < least || nowMs() - start < budgetMs / 4)) {
    last = run->timedFrame(input, out).wall;
    ++calls_;
    if (last < 0) return false;
    ++settled;
  }
  // Allocations over at least 3.5 s: the plug-in's periodic checks (every 3 s) fall inside.
  const double allocStart = nowMs();
  fig->allocs = AllocCounts{};
  fig->allocFrames = 0;
  while (fig->allocFrames < 1 || nowMs() - allocStart < 3500.0) {
    const AllocCounts a = run->countAllocations(input, out, 1);
    fig->allocs.plugin += a.plugin;
    fig->allocs.pluginBytes += a.pluginBytes;
    fig->allocs.driver += a.driver;
    fig->allocs.unattributed += a.unattributed;
    ++fig->allocFrames;
    ++calls_;
  }

  const double left = budgetMs - (nowMs() - start);
  fig->frames = fullWindow ? kWindow : std::clamp(static_cast<int>(left / std::max(last, 1.0)), 1, kWindow);

  if (!alignWindow()) return false;
  StderrCapture capture;
  if (!capture.begin()) return false;
  std::vector<Cost> times;
  for (int i = 0; i < fig->frames; ++i) {
    const Cost c = run->timedFrame(input, out);
    ++calls_;
    if (c.wall < 0) break;
    times.push_back(c);
  }
  const bool padded = pad(kWindow - fig->frames);
  const std::string text = capture.end();
  if (static_cast<int>(times.size()) != fig->frames || !padded) return false;
  fig->frame = median(times);

  GroupTimes line{};
  if (lastPassTimes(text, &line)) {
    const double k = fig->frames;
    for (std::size_t g = 0; g < line.size(); ++g) {
      const double sum = kWindow * line[g] - (kWindow - k) * padMean_[g];
      fig->groups[g] = std::max(0.0, sum / k);
    }
    fig->haveGroups = true;
  }
  return true;
}

}  // namespace bench
