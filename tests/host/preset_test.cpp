// Presets read and written against a small parameter list like a plug-in's: options by label,
// switches, ranged numbers, and a text parameter that presets leave alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tools/preset.h"
#include "kit/ffgl.h"

namespace {

std::vector<host::ParamInfo> params() {
  std::vector<host::ParamInfo> p(4);
  p[0].name = "Mode";
  p[0].type = ffgl::FF_TYPE_OPTION;
  p[0].options = {"Overlay", "White"};
  p[0].optionValues = {0.0f, 1.0f};
  p[1].name = "Volume_3D";
  p[1].displayName = "Volume 3D";
  p[1].type = ffgl::FF_TYPE_STANDARD;
  p[1].min = 0.0f;
  p[1].max = 1.0f;
  p[1].defaultValue = 0.25f;
  p[2].name = "Cell";
  p[2].type = ffgl::FF_TYPE_STANDARD;
  p[2].min = 6.0f;
  p[2].max = 60.0f;
  p[2].defaultValue = 14.0f;
  p[3].name = "Glow";
  p[3].type = ffgl::FF_TYPE_BOOLEAN;
  p[3].defaultValue = 1.0f;
  for (std::size_t i = 0; i < p.size(); ++i) p[i].index = static_cast<std::uint32_t>(i);
  return p;
}

const std::string kPlugin = "Test Weave";

tool::Preset parse(const std::string& text) {
  tool::Preset preset;
  std::string error;
  EXPECT_TRUE(tool::parsePreset(text, params(), kPlugin, preset, &error)) << error;
  return preset;
}

TEST(Preset, RoundTripKeepsEveryValueAndWritesLabels) {
  const std::vector<float> values = {1.0f, 0.8f, 23.5f, 0.0f};
  const std::string text = tool::presetText(params(), kPlugin, values);
  EXPECT_NE(text.find("\"Mode\": \"White\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Volume_3D\": 0.8,"), std::string::npos) << text;  // not 0.800000011920929
  EXPECT_NE(text.find("\"Glow\": false"), std::string::npos) << text;
  EXPECT_NE(text.find("\"plugin\": \"Test Weave\""), std::string::npos) << text;
  const tool::Preset back = parse(text);
  EXPECT_EQ(back.values, values);
  EXPECT_TRUE(back.warnings.empty());
}

TEST(Preset, MissingNamesKeepTheirDefaultsAndUnknownNamesAreSkipped) {
  const tool::Preset p = parse(R"({"parameters": {"Cell": 30, "Wobble": 2}})");
  EXPECT_EQ(p.values, (std::vector<float>{0.0f, 0.25f, 30.0f, 1.0f}));
  ASSERT_EQ(p.warnings.size(), 1u);
  EXPECT_EQ(p.warnings[0], "unknown parameter \"Wobble\" skipped");
}

TEST(Preset, ValuesOutsideTheirRangeAreHeldToItWithAWarning) {
  const tool::Preset p = parse(R"({"parameters": {"Cell": 500, "Volume_3D": -1, "Mode": 7, "Glow": 3}})");
  EXPECT_EQ(p.values, (std::vector<float>{1.0f, 0.0f, 60.0f, 1.0f}));
  ASSERT_EQ(p.warnings.size(), 4u);  // in the file's order
  EXPECT_EQ(p.warnings[0], "Cell 500 is outside its range 6 to 60: set to 60");
  EXPECT_EQ(p.warnings[1], "Volume_3D -1 is outside its range 0 to 1: set to 0");
  EXPECT_EQ(p.warnings[2], "Mode 7 is outside its range 0 to 1: set to 1");
}

TEST(Preset, AcceptsTheFormsAUserWouldWrite) {
  // A display name as key, a label in other letter case, a number as text, an option index,
  // a switch word; an option number between two elements takes the nearest.
  const tool::Preset p = parse(R"({"parameters": {"Volume 3D": "0.5", "mode": "white", "Cell": "20", "Glow": "off"}})");
  EXPECT_EQ(p.values, (std::vector<float>{1.0f, 0.5f, 20.0f, 0.0f}));
  EXPECT_EQ(parse(R"({"parameters": {"Mode": 0.7}})").values[0], 1.0f);
  EXPECT_EQ(parse(R"({"parameters": {"Mode": 0.3}})").values[0], 0.0f);
}

TEST(Preset, APresetOfAnotherPlugInLoadsWithAWarning) {
  const tool::Preset p = parse(R"({"plugin": "Other", "parameters": {}})");
  ASSERT_EQ(p.warnings.size(), 1u);
  EXPECT_EQ(p.warnings[0], "saved for \"Other\", loaded into \"Test Weave\"");
}

TEST(Preset, FaultyFilesAreRefusedWholeWithAClearMessage) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"{\"parameters\": {\"Cell\": 30,", "not JSON: parse error at line 1"},
      {"Cell=30", "not JSON"},
      {"[1, 2]", "not a preset: expected an object with a \"parameters\" object"},
      {"{\"Cell\": 30}", "not a preset"},
      {"{\"parameters\": {\"Cell\": 30, \"Mode\": \"Neon\"}}",
       "bad value \"Neon\" for Mode: expected one of \"Overlay\", \"White\""},
      {"{\"parameters\": {\"Cell\": \"wide\"}}", "bad value \"wide\" for Cell: not a number"},
      {"{\"parameters\": {\"Cell\": null}}", "the value of Cell is null: expected a number"},
      {"{\"parameters\": {\"Cell\": true}}", "the value of Cell is true: expected a number"},
      {"{\"parameters\": {\"Glow\": [1]}}", "the value of Glow is [1]: expected true, false"},
  };
  for (const auto& c : cases) {
    tool::Preset untouched;
    untouched.values = {9.0f};
    std::string error;
    EXPECT_FALSE(tool::parsePreset(c.text, params(), kPlugin, untouched, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << "\n  said: " << error;
    EXPECT_EQ(untouched.values, std::vector<float>{9.0f}) << "applied half-way: " << c.text;
  }
}

TEST(Preset, AMissingFileNamesItself) {
  tool::Preset preset;
  std::string error;
  EXPECT_FALSE(tool::readPreset("no/such/preset.json", params(), kPlugin, preset, &error));
  EXPECT_EQ(error, "cannot read the preset no/such/preset.json");
}

}  // namespace
