// What a host learns from the DLL before it draws anything: identity, capabilities and the
// 23 parameters with their types, ranges, defaults and option labels.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "checks.h"
#include "host/plugin_library.h"
#include "kit/ffgl.h"
#include "plugin_session.h"

namespace {

// One row of the table the DLL's parameters are matched against. For option parameters min and max
// stay 0 and are never compared, and defaultValue holds the default option index.
struct ExpectedParam {
  const char* name;
  const char* displayName;
  std::uint32_t type;
  float min, max, defaultValue;  // options: default index; the range is not compared
  std::vector<std::string> options;
};

constexpr std::uint32_t kRanged = ffgl::FF_TYPE_STANDARD;
constexpr std::uint32_t kOption = ffgl::FF_TYPE_OPTION;

// Built once on first use. The row order must match the DLL's parameter indices, because the check
// compares entry i with parameter i. The 23 rows cover indices 0 to 22.
const std::vector<ExpectedParam>& expectedParams() {
  static const std::vector<ExpectedParam> params = {
      {"Mode", "Mode", kOption, 0, 0, 0, {"Overlay", "White"}},
      {"Cell", "Cell", kRanged, 6, 60, 14, {}},
      {"Density", "Density", kRanged, 0, 1, 0.8f, {}},
      {"Link", "Link", kRanged, 0.5f, 3, 1.8f, {}},
      {"Hue", "Hue", kRanged, 0, 1, 0.6f, {}},
      {"Fill", "Fill", kRanged, 0, 1, 0.5f, {}},
      {"Volume_3D", "Volume 3D", kRanged, 0, 1, 0, {}},
      {"Mix", "Mix", kRanged, 0, 1, 1, {}},
      {"Motion_Mode", "Motion Mode", kOption, 0, 0, 0, {"No Motion", "Motion"}},
      {"Motion", "Motion", kRanged, 0, 1, 1, {}},
      {"Motion_Sens", "Motion Sens", kRanged, 0, 1, 0.6f, {}},
      {"Motion_Decay", "Motion Decay", kRanged, 0, 0.99f, 0.92f, {}},
      {"Studio_3D", "Studio 3D", kRanged, 0, 1, 0, {}},
      {"Debris", "Debris", kRanged, 0, 1, 0.35f, {}},
      {"Collide", "Collide", kRanged, 0, 1, 1, {}},
      {"Ground", "Ground", kRanged, 0, 1, 1, {}},
      {"Material", "Material", kOption, 0, 0, 0,
       {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
        "Sand Dust", "Digital"}},
      {"Edge_Smooth", "Edge Smooth", kRanged, 0, 1, 0.8f, {}},
      {"Inertia", "Inertia", kRanged, 0, 2, 1, {}},
      {"Scope", "Scope", kOption, 0, 0, 0, {"Full Frame", "Person"}},
      {"Mask_Source", "Mask Source", kOption, 0, 0, 0, {"Alpha (TarnAlpha)", "Luma Key"}},
      {"Luma_Key", "Luma Key", kRanged, 0, 1, 0.12f, {}},
      {"Render_Scale", "Render Scale", kOption, 0, 0, 0, {"Auto", "Full", "75%", "50%"}},
  };
  return params;
}

}  // namespace

WIN_CHECK(identity_and_capabilities) {
  auto lib = wincheck::loadPlugin(env);
  REQUIRE_TRUE(lib);
  EXPECT_TRUE(lib->hasSetLogCallback());
  // FF_GET_INFO answers with a pointer to the plug-in's info struct, not a code.
  const auto* info = static_cast<const ffgl::PluginInfoStruct*>(lib->call(ffgl::FF_GET_INFO, 0u).PointerValue);
  REQUIRE_TRUE(info != nullptr);
  EXPECT_EQ(info->APIMajorVersion, 2u);
  EXPECT_EQ(info->APIMinorVersion, 1u);
  // The ID is compared as exactly 4 bytes, since the field has no terminator.
  EXPECT_EQ(std::string(info->PluginUniqueID, 4), std::string("TN01"));
  // All 16 bytes of the name are compared. "Tarn Nodeweave" has 14 characters, so the last two
  // bytes must be zeros, not spaces or leftover bytes.
  EXPECT_EQ(std::string(info->PluginName, 16), std::string("Tarn Nodeweave\0\0", 16));
  EXPECT_EQ(info->PluginType, ffgl::FF_EFFECT);

  const auto* ext =
      static_cast<const ffgl::PluginExtendedInfoStruct*>(lib->call(ffgl::FF_GET_EXTENDED_INFO, 0u).PointerValue);
  REQUIRE_TRUE(ext != nullptr);
  EXPECT_EQ(ext->PluginMajorVersion, 1u);
  EXPECT_EQ(ext->PluginMinorVersion, 0u);
  // Each text must be a non-null pointer to an empty string; a null pointer fails the check as
  // well.
  EXPECT_TRUE(ext->Description && std::string(ext->Description).empty());
  EXPECT_TRUE(ext->About && std::string(ext->About).empty());

  // Each capability code is paired with the answer the DLL must give. Code 99 is not a defined
  // capability and must answer 0.
  const struct {
    std::uint32_t capability, answer;
  } caps[] = {{ffgl::FF_CAP_SET_TIME, 1},
              {ffgl::FF_CAP_MINIMUM_INPUT_FRAMES, 1},
              {ffgl::FF_CAP_MAXIMUM_INPUT_FRAMES, 1},
              {ffgl::FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, 0},
              {99, 0}};
  for (const auto& c : caps) EXPECT_EQ(lib->callU(ffgl::FF_GET_PLUGIN_CAPS, c.capability), c.answer);
  EXPECT_EQ(lib->callU(ffgl::FF_PROCESS_FRAME_RETIRED, 0u), ffgl::FF_FAIL);
}

// Parameters are matched by position, and each mismatch is recorded with its index so one run
// names every differing field.
WIN_CHECK(parameters_names_types_ranges_defaults) {
  auto lib = wincheck::loadPlugin(env);
  REQUIRE_TRUE(lib);
  const std::vector<host::ParamInfo> params = lib->queryParameters();
  const std::vector<ExpectedParam>& expected = expectedParams();
  REQUIRE_TRUE(params.size() == expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const host::ParamInfo& p = params[i];
    const ExpectedParam& e = expected[i];
    const std::string at = " at index " + std::to_string(i);
    if (p.name != e.name) wincheck::fail("name " + p.name + at + ", expected " + e.name, __FILE__, __LINE__);
    if (p.displayName != e.displayName)
      wincheck::fail("display name '" + p.displayName + "'" + at, __FILE__, __LINE__);
    if (p.type != e.type) wincheck::fail("type " + std::to_string(p.type) + at, __FILE__, __LINE__);
    // Defaults are compared exactly, with no tolerance. For example, Density must report the same
    // float as the literal 0.8f.
    if (p.defaultValue != e.defaultValue)
      wincheck::fail("default " + std::to_string(p.defaultValue) + at, __FILE__, __LINE__);
    if (e.type == kRanged && (p.min != e.min || p.max != e.max))
      wincheck::fail("range " + std::to_string(p.min) + ".." + std::to_string(p.max) + at, __FILE__, __LINE__);
    if (p.options != e.options) wincheck::fail("option labels" + at, __FILE__, __LINE__);
    // Option values must be their own indices: Material has 12 labels, so its values must be 0
    // through 11.
    for (std::size_t k = 0; k < p.optionValues.size(); ++k) {
      if (p.optionValues[k] != static_cast<float>(k))
        wincheck::fail("option value " + std::to_string(p.optionValues[k]) + at, __FILE__, __LINE__);
    }
  }
  // Index 23 is one past the last parameter, so asking for its type must fail.
  EXPECT_EQ(lib->callU(ffgl::FF_GET_PARAMETER_TYPE, 23u), ffgl::FF_FAIL);
  EXPECT_EQ(lib->callU(ffgl::FF_DEINITIALISE, 0u), ffgl::FF_SUCCESS);
}
