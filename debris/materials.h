#pragma once
// The debris material presets: one fixed row of physics and look constants per material,
// and the choice of the row from the `Material` option.
#include <array>
#include <optional>

namespace debris {

// The shape a material's pieces are drawn as (debris/composite.glsl, where each is the
// constant of its name in kShapeNames).
enum class Shape { Fragment, Solid, Leaf, Drop, Gas, Glint, Spark, Grain, Digital };
constexpr int kShapeCount = 9;
extern const std::array<const char*, kShapeCount> kShapeNames;

// 23 values; each reaches the debris programs as a uniform or constant of the same name.
struct MaterialRow {
  float mG, mTau, mInherit, mPop, mSpin, mFlutA, mFlutW, mStretch, mExpand, mTwinkle, mAdditive,
      mLife, mSizeMin, mSizeMax, mSpawn, mDrip, mQuant, mTurb;
  Shape mShape;  // sent as its integer
  float mSizeBy, mRest, mFric, mCollide;
};

constexpr int kMaterialRowCount = 10;
extern const std::array<MaterialRow, kMaterialRowCount> kMaterialRows;

// Labels of the `Material` option in index order; index 0 switches debris off, index 1 lets
// the effect choose.
constexpr int kMaterialOptionCount = 12;
extern const std::array<const char*, kMaterialOptionCount> kMaterialLabels;

// Row for an option index; empty for 0 ("None"). Indices from 2 name their rows directly,
// anything else below 2 means the effect's auto row; the result is held to 0..9.
std::optional<int> materialRowFor(int optionIndex, int autoRow);

// A float column of the row and the program that receives it.
struct MaterialFloatUniform {
  const char* name;
  float MaterialRow::*member;
};
// Row values the simulation program takes as they are (`mCollide` is left out: it is sent
// scaled by the `Collide` parameter).
extern const std::array<MaterialFloatUniform, 14> kSimulationMaterialFloats;
// Row float values the composite program takes (`mShape` goes separately as an integer).
extern const std::array<MaterialFloatUniform, 8> kCompositeMaterialFloats;

}  // namespace debris
