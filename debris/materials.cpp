/*
 * Defines the fixed material data: the shape names in Shape enum order, one MaterialRow per
 * material in the order of kMaterialLabels from index 2, the mapping from option to row, and two
 * column lists. Each column pairs a GLSL name with a pointer to a member, so the stage and the
 * text builders loop over it and read m.*(u.member) for any row. The lists name which row floats
 * reach the simulation and which reach the composite.
 */
#include "debris/materials.h"

#include <algorithm>

namespace debris {

using S = Shape;

// The order must match Shape: program_texts defines each name as its index, so SHAPE_DROP is 3,
// and compositeTextForRow indexes this array with a row's shape.
const std::array<const char*, kShapeCount> kShapeNames = {"SHAPE_FRAGMENT", "SHAPE_SOLID", "SHAPE_LEAF",
                                                          "SHAPE_DROP",     "SHAPE_GAS",   "SHAPE_GLINT",
                                                          "SHAPE_SPARK",    "SHAPE_GRAIN", "SHAPE_DIGITAL"};

// clang-format off
// mG, mTau, mInherit, mPop, mSpin, mFlutA, mFlutW, mStretch, mExpand, mTwinkle, mAdditive,
// mLife, mSizeMin, mSizeMax, mSpawn, mDrip, mQuant, mTurb, mShape, mSizeBy, mRest, mFric, mCollide
const std::array<MaterialRow, kMaterialRowCount> kMaterialRows = {{
  /* Fragment   */ {0.03f, 0.3f,  2.0f, 0.13f, 3.5f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f,
                    1.8f, 0.012f, 0.034f, 1.0f, 0.0f, 0.0f, 0.0f,  S::Fragment,  0.3f, 0.25f, 0.4f,  1.0f},
  /* Solid      */ {4.9f, 2.5f,  1.2f, 0.35f, 6.0f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f,
                    2.2f, 0.012f, 0.03f,  1.0f, 0.0f, 0.0f, 0.0f,  S::Solid,     1.0f, 0.45f, 0.3f,  1.0f},
  /* Leaf Paper */ {4.9f, 0.09f, 1.4f, 0.2f,  1.5f, 0.28f, 5.0f, 0.0f,  0.0f, 0.0f, 0.0f,
                    3.0f, 0.016f, 0.032f, 1.0f, 0.0f, 0.0f, 0.0f,  S::Leaf,      0.5f, 0.1f,  0.6f,  1.0f},
  /* Water      */ {4.9f, 1.5f,  1.3f, 0.45f, 0.0f, 0.0f,  0.0f, 0.12f, 0.0f, 0.0f, 0.0f,
                    1.4f, 0.004f, 0.012f, 2.2f, 1.0f, 0.0f, 0.0f,  S::Drop,     -1.0f, 0.05f, 0.25f, 1.0f},
  /* Viscous    */ {4.9f, 0.9f,  0.9f, 0.15f, 0.0f, 0.0f,  0.0f, 0.25f, 0.0f, 0.0f, 0.0f,
                    1.6f, 0.008f, 0.022f, 1.0f, 1.0f, 0.0f, 0.0f,  S::Drop,     -0.5f, 0.0f,  0.9f,  1.0f},
  /* Gas Fire   */ {-0.9f, 0.45f, 0.8f, 0.1f, 0.8f, 0.0f,  0.0f, 0.0f,  2.2f, 0.0f, 0.5f,
                    2.0f, 0.02f,  0.045f, 1.2f, 0.0f, 0.0f, 0.25f, S::Gas,       1.0f, 0.0f,  0.05f, 1.0f},
  /* Light      */ {0.0f, 0.35f, 0.7f, 0.08f, 0.0f, 0.0f,  0.0f, 0.0f,  0.0f, 1.0f, 1.0f,
                    1.0f, 0.006f, 0.016f, 1.6f, 0.0f, 0.0f, 0.05f, S::Glint,     0.0f, 0.0f,  0.0f,  0.0f},
  /* Sparks     */ {2.2f, 0.7f,  1.6f, 0.3f,  0.0f, 0.0f,  0.0f, 0.35f, 0.0f, 0.3f, 1.0f,
                    0.9f, 0.004f, 0.01f,  2.0f, 0.0f, 0.0f, 0.0f,  S::Spark,    -0.3f, 0.5f,  0.2f,  1.0f},
  /* Sand Dust  */ {4.9f, 0.22f, 1.1f, 0.15f, 0.0f, 0.0f,  0.0f, 0.05f, 0.0f, 0.0f, 0.0f,
                    1.6f, 0.003f, 0.007f, 3.0f, 0.0f, 0.0f, 0.02f, S::Grain,     0.0f, 0.2f,  0.5f,  1.0f},
  /* Digital    */ {3.0f, 0.6f,  1.0f, 0.12f, 0.0f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f,
                    1.2f, 0.008f, 0.02f,  1.2f, 0.0f, 1.0f, 0.0f,  S::Digital,   0.5f, 0.3f,  0.3f,  1.0f},
}};
// clang-format on

const std::array<const char*, kMaterialOptionCount> kMaterialLabels = {
    "None",  "Auto",     "Fragment", "Solid", "Leaf Paper", "Water",
    "Viscous", "Gas Fire", "Light",    "Sparks", "Sand Dust",  "Digital"};

std::optional<int> materialRowFor(int optionIndex, int autoRow) {
  if (optionIndex == 0) return std::nullopt;
  // Option n from 2 names row n - 2, so option 5 ("Water") gives row 3, the fourth row. Option 1,
  // and any negative option, takes autoRow.
  const int row = optionIndex >= 2 ? optionIndex - 2 : autoRow;
  // Out-of-range results are clamped rather than rejected: option 13 gives 11, which becomes 9,
  // and an autoRow of -1 becomes 0.
  return std::clamp(row, 0, kMaterialRowCount - 1);
}

// These are the 22 row floats minus the seven composite-only columns (mFlutA, mFlutW, mStretch,
// mExpand, mTwinkle, mAdditive, mQuant) and mCollide, which goes scaled. mLife is the only column
// in both lists.
const std::array<MaterialFloatUniform, 14> kSimulationMaterialFloats = {{
    {"mG", &MaterialRow::mG},
    {"mTau", &MaterialRow::mTau},
    {"mInherit", &MaterialRow::mInherit},
    {"mPop", &MaterialRow::mPop},
    {"mSpin", &MaterialRow::mSpin},
    {"mLife", &MaterialRow::mLife},
    {"mSizeMin", &MaterialRow::mSizeMin},
    {"mSizeMax", &MaterialRow::mSizeMax},
    {"mSpawn", &MaterialRow::mSpawn},
    {"mDrip", &MaterialRow::mDrip},
    {"mTurb", &MaterialRow::mTurb},
    {"mSizeBy", &MaterialRow::mSizeBy},
    {"mRest", &MaterialRow::mRest},
    {"mFric", &MaterialRow::mFric},
}};

// The per-row composite texts bake these as constants and the piece pass sends them as uniforms,
// both from this one list, so both paths see the same columns under the same names.
const std::array<MaterialFloatUniform, 8> kCompositeMaterialFloats = {{
    {"mLife", &MaterialRow::mLife},
    {"mStretch", &MaterialRow::mStretch},
    {"mExpand", &MaterialRow::mExpand},
    {"mTwinkle", &MaterialRow::mTwinkle},
    {"mAdditive", &MaterialRow::mAdditive},
    {"mQuant", &MaterialRow::mQuant},
    {"mFlutA", &MaterialRow::mFlutA},
    {"mFlutW", &MaterialRow::mFlutW},
}};

}  // namespace debris
