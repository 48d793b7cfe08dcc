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
static_assert(kDebrisAtlasColumns * kDebrisAtlasRows == kDebrisPieces, "an atlas tile per piece");
// The composite's screen tiles list their pieces as a bit each in three 32-bit words.
static_assert(kDebrisPieces <= 3 * 32, "a bit per piece in a tile's list");

// The floor the pieces land on and the contact shadow a live piece casts on it, in frame
// heights: the floor line, the band above the bottom where shadows are drawn, the squeeze of
// the shadow's height against its width, how high a piece may fly and still cast one, and
// how fast it fades with that height.
constexpr float kFloorLine = 0.03f;
constexpr float kShadowBand = 0.08f;
constexpr float kShadowSqueeze = 5.0f;
constexpr float kShadowHeight = 0.2f;
constexpr float kShadowFalloff = 12.0f;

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
