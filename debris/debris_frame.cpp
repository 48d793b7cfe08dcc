/*
 * Small per-frame rules of the debris stage: whether a frame runs debris, the frame's aspect, the
 * wrapped stage clock and the hash seed.
 */
#include "debris/debris_frame.h"

#include <cmath>

namespace debris {

bool debrisWanted(const Settings& settings) { return settings.material != 0 && settings.amount > 0.001f; }

float debrisAspect(int width, int height) {
  if (height < 1) return 1.7778f;
  return static_cast<float>(width) / static_cast<float>(height);
}

float advanceDebrisTime(float ptime, float dt) { return std::fmod(ptime + dt, 4096.0f); }

float debrisSeed(std::uint32_t frameCounter) {
  // The modulo holds the seed below about 6164.
  return static_cast<float>(frameCounter % 9973u) * 0.61803f + 1.0f;
}

}  // namespace debris
