#include "bench/network_coverage.h"

#include "bench/picture_diff.h"

namespace bench {

void NetworkCoverage::add(const NetworkCoverage& other) {
  pixels += other.pixels;
  showing += other.showing;
  distance += other.distance;
}

NetworkCoverage measureNetwork(const host::Image& picture, const host::Image& background) {
  NetworkCoverage n;
  if (picture.width != background.width || picture.height != background.height ||
      picture.rgba.size() != background.rgba.size()) {
    return n;
  }
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    ++n.pixels;
    const int levels = levelsApart(picture, background, i);
    if (levels > NetworkCoverage::kShowingLevels) {
      ++n.showing;
      n.distance += levels;
    }
  }
  return n;
}

}  // namespace bench
