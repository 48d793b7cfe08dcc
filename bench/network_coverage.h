#pragma once
// How much of a picture shows the network, and how strongly: the picture against the same
// setting drawn with every network point off (the background), pixel by pixel.
#include <cstdint>

#include "host/host_gl.h"

namespace bench {

struct NetworkCoverage {
  std::uint64_t pixels = 0;
  std::uint64_t showing = 0;  // a channel more than kShowingLevels from the background
  double distance = 0.0;      // sum over those pixels of their largest channel difference, in levels

  static constexpr int kShowingLevels = 2;

  void add(const NetworkCoverage& other);
  double share() const { return pixels ? static_cast<double>(showing) / static_cast<double>(pixels) : 0.0; }
  double meanDistance() const { return showing ? distance / static_cast<double>(showing) : 0.0; }
};

// Both images hold 8-bit values as floats; sizes must match (else nothing is counted).
NetworkCoverage measureNetwork(const host::Image& picture, const host::Image& background);

}  // namespace bench
