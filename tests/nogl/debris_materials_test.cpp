// Material row selection and the preset table, no GL.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "debris/materials.h"
#include "glsl_texts.h"
#include "kit/params.h"

namespace {

using debris::kMaterialRows;
using debris::materialRowFor;

TEST(DebrisMaterialsNoGl, EveryLabelSelectsItsRow) {
  struct Case {
    const char* label;
    int row;
  };
  const Case cases[] = {{"Fragment", 0}, {"Solid", 1}, {"Leaf Paper", 2}, {"Water", 3},
                        {"Viscous", 4},  {"Gas Fire", 5}, {"Light", 6},    {"Sparks", 7},
                        {"Sand Dust", 8}, {"Digital", 9}};
  for (const Case& c : cases) {
    int option = -1;
    for (int k = 0; k < debris::kMaterialOptionCount; ++k)
      if (std::strcmp(debris::kMaterialLabels[k], c.label) == 0) option = k;
    ASSERT_GE(option, 0) << c.label;
    const auto row = materialRowFor(option, /*autoRow=*/6);
    ASSERT_TRUE(row.has_value()) << c.label;
    EXPECT_EQ(*row, c.row) << c.label;
  }
  EXPECT_STREQ(debris::kMaterialLabels[0], "None");
  EXPECT_STREQ(debris::kMaterialLabels[1], "Auto");
}

TEST(DebrisMaterialsNoGl, NoneAutoAndOutOfRangeOptions) {
  EXPECT_FALSE(materialRowFor(0, 6).has_value());
  // "Auto" is the effect's own row; the Nodeweave effect names "Light".
  EXPECT_EQ(materialRowFor(1, 6).value(), 6);
  EXPECT_EQ(materialRowFor(1, 0).value(), 0);
  EXPECT_EQ(materialRowFor(1, 15).value(), 9);
  EXPECT_EQ(materialRowFor(1, -3).value(), 0);
  // Negative options are not "None": they fall back to the auto row.
  EXPECT_EQ(materialRowFor(-1, 4).value(), 4);
  for (int option : {12, 13, 40, 1000000}) EXPECT_EQ(materialRowFor(option, 6).value(), 9) << option;
}

// A host's value is rounded to a label's index once, where the kit stores it: halves away
// from zero, and a value that names no label selects the first one.
TEST(DebrisMaterialsNoGl, OptionValuesRoundHalfAwayFromZero) {
  kit::ParamList params;
  params.addOption("Material", {debris::kMaterialLabels.begin(), debris::kMaterialLabels.end()}, 0);
  struct Case {
    float value;
    int option;
  };
  const Case cases[] = {{0.0f, 0},   {0.49f, 0},  {0.5f, 1},   {1.49f, 1}, {1.5f, 2},   {10.5f, 11},
                        {11.4f, 11}, {-0.49f, 0}, {-0.5f, 0},  {11.5f, 0}, {3e9f, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(params.setFloat(0, c.value), ffgl::FF_SUCCESS);
    EXPECT_EQ(params.value(0), static_cast<float>(c.option)) << c.value;
  }
  for (float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    ASSERT_EQ(params.setFloat(0, value), ffgl::FF_SUCCESS);
    EXPECT_EQ(params.value(0), 0.0f) << value;
  }
  // 0.4 rounds to "None", 0.6 to "Auto".
  params.setFloat(0, 0.4f);
  EXPECT_FALSE(materialRowFor(static_cast<int>(params.value(0)), 6).has_value());
  params.setFloat(0, 0.6f);
  EXPECT_EQ(materialRowFor(static_cast<int>(params.value(0)), 6).value(), 6);
}

TEST(DebrisMaterialsNoGl, TableHoldsTheExactPresetValues) {
  // Spot checks across rows and columns, compared as the nearest floats of the decimals.
  EXPECT_EQ(kMaterialRows[0].mG, 0.03f);
  EXPECT_EQ(kMaterialRows[0].mInherit, 2.0f);
  EXPECT_EQ(kMaterialRows[1].mSpin, 6.0f);
  EXPECT_EQ(kMaterialRows[2].mFlutA, 0.28f);
  EXPECT_EQ(kMaterialRows[2].mFlutW, 5.0f);
  EXPECT_EQ(kMaterialRows[3].mSizeBy, -1.0f);
  EXPECT_EQ(kMaterialRows[3].mSpawn, 2.2f);
  EXPECT_EQ(kMaterialRows[4].mFric, 0.9f);
  EXPECT_EQ(kMaterialRows[5].mG, -0.9f);
  EXPECT_EQ(kMaterialRows[5].mExpand, 2.2f);
  EXPECT_EQ(kMaterialRows[5].mAdditive, 0.5f);
  EXPECT_EQ(kMaterialRows[6].mCollide, 0.0f);
  EXPECT_EQ(kMaterialRows[7].mStretch, 0.35f);
  EXPECT_EQ(kMaterialRows[8].mSizeMin, 0.003f);
  EXPECT_EQ(kMaterialRows[9].mQuant, 1.0f);
  using debris::Shape;
  const Shape shapes[debris::kMaterialRowCount] = {Shape::Fragment, Shape::Solid, Shape::Leaf,  Shape::Drop,
                                                   Shape::Drop,     Shape::Gas,   Shape::Glint, Shape::Spark,
                                                   Shape::Grain,    Shape::Digital};
  for (int r = 0; r < debris::kMaterialRowCount; ++r) EXPECT_TRUE(kMaterialRows[r].mShape == shapes[r]) << r;
  // Only "Water" and "Viscous" drip; only "Light" passes through everything.
  for (int r = 0; r < debris::kMaterialRowCount; ++r) {
    EXPECT_EQ(kMaterialRows[r].mDrip > 0.0f, r == 3 || r == 4) << r;
    EXPECT_EQ(kMaterialRows[r].mCollide > 0.0f, r != 6) << r;
  }
}

TEST(DebrisMaterialsNoGl, EveryRowValueHasAUniformInItsProgram) {
  auto declares = [](const char* text, const std::string& decl) {
    return std::string(text).find(decl) != std::string::npos;
  };
  for (const auto& u : debris::kSimulationMaterialFloats)
    EXPECT_TRUE(declares(glsl::debris_simulation, std::string("uniform float ") + u.name + ";")) << u.name;
  EXPECT_TRUE(declares(glsl::debris_simulation, "uniform float mCollide;"));
  for (const auto& u : debris::kCompositeMaterialFloats)
    EXPECT_TRUE(declares(glsl::debris_composite, std::string("uniform float ") + u.name + ";")) << u.name;
  EXPECT_TRUE(declares(glsl::debris_composite, "uniform int mShape;"));
  // 14 + mCollide in the simulation, 8 + mShape in the composite, mLife in both: 23 columns.
  EXPECT_EQ(debris::kSimulationMaterialFloats.size() + 1 + debris::kCompositeMaterialFloats.size() + 1 - 1, 23u);
}

}  // namespace
