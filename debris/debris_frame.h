#pragma once
// Plain per-frame rules of the debris stage: when a frame carries debris, the stage clock,
// and the hash seed.
#include <cstdint>

namespace debris {

constexpr int kDebrisPieces = 96;
// Each piece is one texel of a 96 x 1 state texture per state stage.
constexpr int kDebrisStateStages = 4;
constexpr int kDebrisStateWidth = kDebrisPieces;
constexpr int kDebrisStateHeight = 1;
// The atlas: 12 x 8 tiles of 32 x 32 texels, one per piece.
constexpr int kDebrisAtlasColumns = 12;
constexpr int kDebrisAtlasRows = 8;
constexpr int kDebrisTileSize = 32;
constexpr int kDebrisAtlasWidth = kDebrisAtlasColumns * kDebrisTileSize;
constexpr int kDebrisAtlasHeight = kDebrisAtlasRows * kDebrisTileSize;

// The framework's parameters the debris stage reads, as one frame reads them.
struct Settings {
  float amount = 0.0f;   // `Debris`
  float collide = 0.0f;  // `Collide`
  float ground = 0.0f;   // `Ground`
  int material = 0;      // `Material`: the index of its label (materials.h)
};

// A frame carries debris when a material other than "None" is chosen and `Debris` is above
// 0.001.
bool debrisWanted(const Settings& settings);

// Width over height of the render frame; a typical 16:9 when the height is unknown.
float debrisAspect(int width, int height);

// The stage clock runs modulo 4096 s so that shader phases keep their float precision.
float advanceDebrisTime(float ptime, float dt);

// The per-frame hash seed for the frame counter's new value.
float debrisSeed(std::uint32_t frameCounter);

}  // namespace debris
