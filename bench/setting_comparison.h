#pragma once
// What both A/B modes share: the sizes compared, the figures of one setting over its frames
// and the pictures of its worst frame.
#include <string>
#include <vector>

#include "bench/options.h"
#include "bench/picture_diff.h"
#include "host/host_gl.h"

namespace bench {

// The frame of one setting that differs most, for the pictures written with --compare-dump.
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

  void add(int frame, host::Image a, host::Image b);
};

// Writes <setting>_<WxH>_frame<i>_a.png, _b.png and _diff.png into `folder`.
void dumpWorst(const std::string& folder, const char* setting, const Size& size, const WorstFrame& w);

// The shader clock follows the host's time, so that both sides draw the same instant, and
// the diagnostics stay quiet.
void prepareComparableRuns();

// --sizes, or 640x360 and 1280x720.
std::vector<Size> comparedSizes(const Options& o);
std::string sizeName(const Size& size);

// The lowest share within 1/255 over the settings, and where.
struct Lowest {
  double share = 2.0;
  std::string at;
  void note(const PictureDiff& d, const std::string& where);
  void print() const;
};

}  // namespace bench
