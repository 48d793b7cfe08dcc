#include "bench/setting_comparison.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/image_io.h"

namespace bench {

void SettingResult::add(int frame, host::Image a, host::Image b) {
  const PictureDiff d = comparePictures(a, b);
  total.add(d);
  if (worst.worseThanThis(d)) worst = WorstFrame{frame, d, std::move(a), std::move(b)};
}

void dumpWorst(const std::string& folder, const char* setting, const Size& size, const WorstFrame& w) {
  const std::string stem = folder + "/" + setting + "_" + sizeName(size) + "_frame" + std::to_string(w.index);
  std::string error;
  const bool ok = host::writePng(stem + "_a.png", w.a, &error) && host::writePng(stem + "_b.png", w.b, &error) &&
                  host::writePng(stem + "_diff.png", differencePicture(w.a, w.b), &error);
  if (!ok) std::fprintf(stderr, "tarnfx_bench: %s\n", error.c_str());
}

void prepareComparableRuns() {
  setenv("FX_DEMO_CLOCK", "1", 1);
  unsetenv("FX_PASS_TIMES");
  unsetenv("FX_PERF");
}

std::vector<Size> comparedSizes(const Options& o) {
  return o.sizesGiven ? o.sizes : std::vector<Size>{{640, 360}, {1280, 720}};
}

std::string sizeName(const Size& size) { return std::to_string(size.w) + "x" + std::to_string(size.h); }

void Lowest::note(const PictureDiff& d, const std::string& where) {
  if (d.withinShare() < share) share = d.withinShare(), at = where;
}

void Lowest::print() const {
  if (at.empty()) return;
  std::printf("  lowest share within 1/255: %.4f%% (%s)   (bar >= 99.9%%)%s\n", 100.0 * share, at.c_str(),
              share >= 0.999 ? "" : "  MISSED");
}

}  // namespace bench
