// The plug-in as a host sees it: identity, parameters and the answers to bad calls, all
// through plugMain of the built library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gl_test_env.h"
#include "kit/ffgl.h"
#include "kit/gl.h"
#include "kit/gl_loader.h"
#include "kit/gl_state.h"

namespace {

using namespace ffgl;

class Boundary : public ::testing::Test {
 protected:
  // Ownership of the loaded library passes to the raw static pointer, so one library serves every
  // test in the suite. Each test starts with ASSERT_TRUE(lib_), so a null pointer stops that test
  // instead of crashing it.
  static void SetUpTestSuite() { lib_ = testenv::loadNodeweave().release(); }
  // The library is deleted only after the last test in the suite. Any library-wide state that one
  // test changes is still there for the tests that run after it.
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }
  static host::PluginLibrary* lib_;
};
host::PluginLibrary* Boundary::lib_ = nullptr;

// Float results such as defaults and parameter values come back as bit patterns in UIntValue.
// memcpy reinterprets those 32 bits without an aliasing cast. For example, the bits of 14.0f give
// back 14.0f.
float asFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST_F(Boundary, IdentityAndCapabilities) {
  ASSERT_TRUE(lib_);
  auto* info = static_cast<const PluginInfoStruct*>(lib_->call(FF_GET_INFO, 0u).PointerValue);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->APIMajorVersion, 2u);
  EXPECT_EQ(info->APIMinorVersion, 1u);
  // The unique ID is four bytes with no terminator, so exactly four characters are compared.
  EXPECT_EQ(std::string(info->PluginUniqueID, 4), "TN01");
  const char name[16] = "Tarn Nodeweave";
  // The name literal has 14 characters and the array is 16 bytes. The last two bytes are
  // zero-filled, so the plug-in's name field must carry those zeros as well.
  EXPECT_EQ(std::memcmp(info->PluginName, name, 16), 0);  // NUL-padded to 16
  EXPECT_EQ(info->PluginType, FF_EFFECT);

  auto* ext = static_cast<const PluginExtendedInfoStruct*>(lib_->call(FF_GET_EXTENDED_INFO, 0u).PointerValue);
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->PluginMajorVersion, 1u);
  EXPECT_EQ(ext->PluginMinorVersion, 0u);
  EXPECT_STREQ(ext->Description, "");
  EXPECT_STREQ(ext->About, "");

  struct Cap {
    std::uint32_t cap, answer;
  };
  // Each pair is a capability code and the expected answer, 1 for supported and 0 for unsupported.
  // The list includes code 0 and the unknown code 999, which must both answer 0.
  for (Cap c : {Cap{5, 1}, Cap{10, 1}, Cap{11, 1}, Cap{16, 0}, Cap{0, 0}, Cap{4, 0}, Cap{999, 0}}) {
    EXPECT_EQ(lib_->callU(FF_GET_PLUGIN_CAPS, c.cap), c.answer) << "capability " << c.cap;
  }
}

// One row per parameter. min and max are checked only for standard parameters, and options only
// for option parameters.
struct ExpectedParam {
  const char* name;
  const char* display;
  std::uint32_t type;
  float min, max, def;
  std::vector<std::string> options;
};

// The rows are built once on first use. Their order is the host's index order, so row i must
// describe parameter i.
const std::vector<ExpectedParam>& expectedParams() {
  static const std::vector<ExpectedParam> rows = {
      {"Mode", "Mode", FF_TYPE_OPTION, 0, 1, 0, {"Overlay", "White"}},
      {"Cell", "Cell", FF_TYPE_STANDARD, 6, 60, 14, {}},
      {"Density", "Density", FF_TYPE_STANDARD, 0, 1, 0.8f, {}},
      {"Link", "Link", FF_TYPE_STANDARD, 0.5f, 3, 1.8f, {}},
      {"Hue", "Hue", FF_TYPE_STANDARD, 0, 1, 0.6f, {}},
      {"Fill", "Fill", FF_TYPE_STANDARD, 0, 1, 0.5f, {}},
      {"Volume_3D", "Volume 3D", FF_TYPE_STANDARD, 0, 1, 0, {}},
      {"Mix", "Mix", FF_TYPE_STANDARD, 0, 1, 1, {}},
      {"Motion_Mode", "Motion Mode", FF_TYPE_OPTION, 0, 1, 0, {"No Motion", "Motion"}},
      {"Motion", "Motion", FF_TYPE_STANDARD, 0, 1, 1, {}},
      {"Motion_Sens", "Motion Sens", FF_TYPE_STANDARD, 0, 1, 0.6f, {}},
      {"Motion_Decay", "Motion Decay", FF_TYPE_STANDARD, 0, 0.99f, 0.92f, {}},
      {"Studio_3D", "Studio 3D", FF_TYPE_STANDARD, 0, 1, 0, {}},
      {"Debris", "Debris", FF_TYPE_STANDARD, 0, 1, 0.35f, {}},
      {"Collide", "Collide", FF_TYPE_STANDARD, 0, 1, 1, {}},
      {"Ground", "Ground", FF_TYPE_STANDARD, 0, 1, 1, {}},
      {"Material", "Material", FF_TYPE_OPTION, 0, 11, 0,
       {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
        "Sand Dust", "Digital"}},
      {"Edge_Smooth", "Edge Smooth", FF_TYPE_STANDARD, 0, 1, 0.8f, {}},
      {"Inertia", "Inertia", FF_TYPE_STANDARD, 0, 2, 1, {}},
      {"Scope", "Scope", FF_TYPE_OPTION, 0, 1, 0, {"Full Frame", "Person"}},
      {"Mask_Source", "Mask Source", FF_TYPE_OPTION, 0, 1, 0, {"Alpha (TarnAlpha)", "Luma Key"}},
      {"Luma_Key", "Luma Key", FF_TYPE_STANDARD, 0, 1, 0.12f, {}},
      {"Render_Scale", "Render Scale", FF_TYPE_OPTION, 0, 3, 0, {"Auto", "Full", "75%", "50%"}},
  };
  return rows;
}

// For every index, the test checks name, display name, type, default, usage 0 and visibility 1.
// Option parameters must list their options in order, with values equal to their index. Ranged
// parameters must report their range and exactly one element.
TEST_F(Boundary, TwentyThreeParametersInHostOrder) {
  ASSERT_TRUE(lib_);
  const auto params = lib_->queryParameters();
  const auto& expected = expectedParams();
  ASSERT_EQ(params.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ExpectedParam& e = expected[i];
    const host::ParamInfo& p = params[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(p.name, e.name);
    EXPECT_EQ(p.displayName, e.display);
    EXPECT_EQ(p.type, e.type);
    EXPECT_FLOAT_EQ(p.defaultValue, e.def);
    EXPECT_EQ(lib_->callU(FF_GET_PARAMETER_USAGE, static_cast<std::uint32_t>(i)), 0u);
    EXPECT_EQ(lib_->callU(FF_GET_PARAMETER_VISIBILITY, static_cast<std::uint32_t>(i)), 1u);
    if (e.type == FF_TYPE_OPTION) {
      EXPECT_EQ(p.options, e.options);
      ASSERT_EQ(p.optionValues.size(), e.options.size());
      // Option values are their indices as floats. For example, Material's 12 options must be 0.0
      // through 11.0.
      for (std::size_t k = 0; k < p.optionValues.size(); ++k) EXPECT_EQ(p.optionValues[k], static_cast<float>(k));
    } else {
      EXPECT_FLOAT_EQ(p.min, e.min);
      EXPECT_FLOAT_EQ(p.max, e.max);
      EXPECT_EQ(lib_->callU(FF_GET_NUM_PARAMETER_ELEMENTS, static_cast<std::uint32_t>(i)), 1u);
    }
  }
}

// The buffer is pre-filled with 'X' so that any byte the plug-in writes, or leaves alone, shows up
// when the buffer is read back.
TEST_F(Boundary, DisplayNameCopiesAtMostTheBufferWithoutTerminator) {
  ASSERT_TRUE(lib_);
  char buf[16];
  std::memset(buf, 'X', sizeof buf);
  // The record asks for index 10 into a 5-byte buffer. Only "Motio" is copied, and the sixth byte
  // stays 'X' because no terminator is added.
  GetStringStruct rec{10, buf, 5};  // "Motion Sens"
  EXPECT_EQ(lib_->callPtr(FF_GET_PARAMETER_DISPLAY_NAME, &rec).UIntValue, FF_SUCCESS);
  EXPECT_EQ(std::string(buf, 6), "MotioX");

  std::memset(buf, 'X', sizeof buf);
  // Index 6 has the 9-character display name and the record allows 9 bytes. All nine are copied,
  // and byte 10 stays 'X'.
  GetStringStruct exact{6, buf, 9};  // "Volume 3D" fits exactly, still no terminator
  EXPECT_EQ(lib_->callPtr(FF_GET_PARAMETER_DISPLAY_NAME, &exact).UIntValue, FF_SUCCESS);
  EXPECT_EQ(std::string(buf, 10), "Volume 3DX");

  std::memset(buf, 'X', sizeof buf);
  // Index 23 is one past the last parameter (0 to 22). The call still reports success but writes
  // nothing into the buffer.
  GetStringStruct outOfRange{23, buf, sizeof buf};
  EXPECT_EQ(lib_->callPtr(FF_GET_PARAMETER_DISPLAY_NAME, &outOfRange).UIntValue, FF_SUCCESS);
  EXPECT_EQ(std::string(buf, 16), std::string(16, 'X'));

  // A zero-size buffer fails, and so does a null record, for both the display-name and group
  // queries.
  GetStringStruct zero{0, buf, 0};
  EXPECT_EQ(lib_->callPtr(FF_GET_PARAMETER_DISPLAY_NAME, &zero).UIntValue, FF_FAIL);
  EXPECT_EQ(lib_->callPtr(FF_GET_PARAMETER_DISPLAY_NAME, nullptr).UIntValue, FF_FAIL);
  EXPECT_EQ(lib_->callPtr(FF_GET_PARAMETER_GROUP, nullptr).UIntValue, FF_FAIL);

  std::memset(buf, 'X', sizeof buf);
  GetStringStruct group{0, buf, sizeof buf};  // no groups: nothing is copied
  EXPECT_EQ(lib_->callPtr(FF_GET_PARAMETER_GROUP, &group).UIntValue, FF_SUCCESS);
  EXPECT_EQ(std::string(buf, 16), std::string(16, 'X'));
}

// Retired and unknown function codes, including the largest 32-bit value, must all answer FF_FAIL.
TEST_F(Boundary, RetiredUnknownAndOutOfRangeCallsFail) {
  ASSERT_TRUE(lib_);
  for (std::uint32_t code : {1u, 3u, 11u, 12u, 14u, 24u, 30u, 49u, 52u, 1000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(lib_->callU(code, 0u), FF_FAIL) << "code " << code;
  }
  // Global parameter queries with a bad index.
  for (std::uint32_t code : {5u, 6u, 15u, 31u, 32u, 45u}) {
    // The indexed global queries are tried with 23, the first invalid index, and with 0xFFFFFFFF,
    // so both "just past the end" and "wildly large" are refused.
    EXPECT_EQ(lib_->callU(code, 23u), FF_FAIL) << "code " << code;
    EXPECT_EQ(lib_->callU(code, 0xFFFFFFFFu), FF_FAIL) << "code " << code;
  }
  // The range record carries index 23 with 7.0 sentinels. The call must fail whether the record is
  // present or null.
  GetRangeStruct range{23, 7.0f, 7.0f};
  EXPECT_EQ(lib_->callPtr(FF_GET_RANGE, &range).UIntValue, FF_FAIL);
  EXPECT_EQ(lib_->callPtr(FF_GET_RANGE, nullptr).UIntValue, FF_FAIL);
  // Element 2 of Mode is out of range, since it has elements 0 and 1. The name query returns a
  // null pointer, while the value query returns FF_FAIL.
  GetParameterElementStruct badElement{0, 2};  // Mode has two options
  EXPECT_EQ(lib_->callPtr(FF_GET_PARAMETER_ELEMENT_NAME, &badElement).PointerValue, nullptr);
  EXPECT_EQ(lib_->callPtr(FF_GET_PARAMETER_ELEMENT_VALUE, &badElement).UIntValue, FF_FAIL);
  GetParameterElementStruct notOption{1, 0};  // Cell is ranged
  EXPECT_EQ(lib_->callPtr(FF_GET_PARAMETER_ELEMENT_NAME, &notOption).PointerValue, nullptr);
  EXPECT_EQ(lib_->callPtr(FF_GET_PARAMETER_ELEMENT_NAME, nullptr).PointerValue, nullptr);
  // width and height start at 99 and must be zeroed by the failing thumbnail call. The test
  // therefore shows that the plug-in writes the record even when it refuses.
  ThumbnailStruct thumb{99, 99, nullptr};
  EXPECT_EQ(lib_->callPtr(FF_GET_THUMBNAIL, &thumb).UIntValue, FF_FAIL);
  EXPECT_EQ(thumb.width, 0u);
  EXPECT_EQ(thumb.height, 0u);
}

// The input is passed through PointerValue with the high 32 bits set to arbitrary patterns. Only
// the low word may be read. Index 3 gives "Link", index 1 gives Cell's default of 14, and
// capability 5 answers 1 as in the identity test.
TEST_F(Boundary, ValueInputsReadOnlyTheLowThirtyTwoBits) {
  ASSERT_TRUE(lib_);
  FFMixed in;
  in.PointerValue = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xDEADBEEF00000003ull));
  auto* name = static_cast<const char*>(lib_->call(FF_GET_PARAMETER_NAME, in, nullptr).PointerValue);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "Link");
  in.PointerValue = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xFFFFFFFF00000001ull));
  EXPECT_FLOAT_EQ(asFloat(lib_->call(FF_GET_PARAMETER_DEFAULT, in, nullptr).UIntValue), 14.0f);
  in.PointerValue = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1234567800000005ull));
  EXPECT_EQ(lib_->call(FF_GET_PLUGIN_CAPS, in, nullptr).UIntValue, 1u);
}

// Instance calls are tried with a null handle and with a pointer to a plain int. The plug-in must
// refuse both, rather than dereference them.
TEST_F(Boundary, InstanceCallsWithoutALiveInstanceFail) {
  ASSERT_TRUE(lib_);
  int notAnInstance = 0;
  double time = 1.0;
  for (void* instance : {static_cast<void*>(nullptr), static_cast<void*>(&notAnInstance)}) {
    for (std::uint32_t code : {7u, 9u, 16u, 19u, 21u, 22u, 40u}) {
      EXPECT_EQ(lib_->callU(code, 0u, instance), FF_FAIL) << "code " << code;
    }
    EXPECT_EQ(lib_->callPtr(FF_SET_TIME, &time, instance).UIntValue, FF_FAIL);
    ProcessOpenGLStruct frame{};
    EXPECT_EQ(lib_->callPtr(FF_PROCESS_OPENGL, &frame, instance).UIntValue, FF_FAIL);
    SetParameterStruct set{};
    EXPECT_EQ(lib_->callPtr(FF_SET_PARAMETER, &set, instance).UIntValue, FF_FAIL);
  }
  // A G/I query with a handle that is no instance is refused rather than read through.
  EXPECT_EQ(lib_->callU(FF_GET_NUM_PARAMETER_ELEMENTS, 0u, &notAnInstance), FF_FAIL);
}

// This fixture adds a fresh 64 x 36 host framebuffer and input texture for each test, while the
// library remains shared across the suite.
class BoundaryGl : public Boundary {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib_);
    fb_ = host::HostFramebuffer::create(64, 36);
    // The input is a uniform opaque grey at 0.4. Later tests compare output pixels against this
    // value.
    input_ = host::InputTexture::create(host::Image::filled(64, 36, 0.4f, 0.4f, 0.4f, 1.0f), 64, 36);
  }
  void TearDown() override {
    input_.release();
    fb_.release();
  }
  host::HostFramebuffer fb_;
  host::InputTexture input_;
};

// Each listed code is called with a null record on a live handle and must fail. Index 23 is
// refused for setting, getting and display. Only input 0 exists, so input status 1 fails while
// input 0 answers 1.
TEST_F(BoundaryGl, LiveInstanceRejectsBadRecordsAndIndices) {
  auto inst = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(inst);
  void* h = inst->handle();
  for (std::uint32_t code : {8u, 17u, 20u, 23u, 38u, 39u, 46u}) {
    EXPECT_EQ(lib_->callPtr(code, nullptr, h).UIntValue, FF_FAIL) << "code " << code;
  }
  EXPECT_EQ(inst->setParam(23u, 1.0f), FF_FAIL);
  EXPECT_EQ(lib_->callU(FF_GET_PARAMETER, 23u, h), FF_FAIL);
  EXPECT_EQ(lib_->callU(FF_GET_PARAMETER_DISPLAY, 23u, h), FF_FAIL);
  EXPECT_EQ(lib_->callU(FF_GET_INPUT_STATUS, 1u, h), FF_FAIL);
  EXPECT_EQ(lib_->callU(FF_GET_INPUT_STATUS, 0u, h), 1u);
  EXPECT_EQ(lib_->callPtr(FF_INSTANTIATE_GL, nullptr).UIntValue, FF_FAIL);

  // A value outside an option's list selects the first option; ranged values are kept.
  EXPECT_EQ(inst->setParam(0u, 5.0f), FF_SUCCESS);
  // 5.0 lies past Mode's two options, so it reads back as 0.0, the first option.
  EXPECT_FLOAT_EQ(asFloat(lib_->callU(FF_GET_PARAMETER, 0u, h)), 0.0f);
  EXPECT_EQ(inst->setParam(1u, 20.0f), FF_SUCCESS);
  // 20.0 lies within Cell's range of 6 to 60, so it is stored unchanged.
  EXPECT_FLOAT_EQ(asFloat(lib_->callU(FF_GET_PARAMETER, 1u, h)), 20.0f);
  // Index 16 is Material, which still shows its default option, "None".
  EXPECT_STREQ(static_cast<const char*>(lib_->call(FF_GET_PARAMETER_DISPLAY, 16u, h).PointerValue), "None");

  // A frame without input fails and leaves the host's framebuffer as it was.
  fb_.bindAndClear(0.25f, 0.5f, 0.75f, 1.0f);
  // Processing with no input texture must fail. The cleared colour is read back with a tolerance
  // of one 8-bit step, 1/255.
  EXPECT_EQ(inst->process(nullptr, fb_, false), FF_FAIL);
  const host::Image untouched = fb_.read();
  EXPECT_NEAR(untouched.at(10, 10)[0], 0.25f, 1.0f / 255.0f);
  EXPECT_NEAR(untouched.at(10, 10)[2], 0.75f, 1.0f / 255.0f);
  testenv::expectHostState(fb_);
}

// Values round to the nearest index, with .5 going up. For example, 0.5 gives 1 and 0.49 gives 0.
// For Render_Scale, 2.4 gives 2 and 2.6 gives 3. For Material, -0.4 gives 0 and 10.6 gives 11. For
// Render_Scale, 3.5 rounds to 4, which is past the last index 3, so it falls back to 0 ("Auto").
TEST_F(BoundaryGl, AnOptionValueBetweenIndicesSelectsTheNearestOption) {
  auto inst = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(inst);
  void* h = inst->handle();
  struct Case {
    std::uint32_t index;
    float sent, stored;
    const char* shown;
  };
  const Case cases[] = {
      {8, 0.5f, 1, "Motion"},   {8, 0.49f, 0, "No Motion"}, {22, 2.4f, 2, "75%"},     {22, 2.6f, 3, "50%"},
      {16, -0.4f, 0, "None"},   {16, 10.6f, 11, "Digital"}, {22, 3.5f, 0, "Auto"},  // past the last: the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("parameter " + std::to_string(c.index) + " = " + std::to_string(c.sent));
    EXPECT_EQ(inst->setParam(c.index, c.sent), FF_SUCCESS);
    EXPECT_FLOAT_EQ(asFloat(lib_->callU(FF_GET_PARAMETER, c.index, h)), c.stored);
    EXPECT_STREQ(static_cast<const char*>(lib_->call(FF_GET_PARAMETER_DISPLAY, c.index, h).PointerValue), c.shown);
  }
  // What is shown is what runs: "Motion" shows the untouched input wherever nothing has
  // moved yet, here the whole still picture.
  ASSERT_EQ(inst->setParam(8u, 0.5f), FF_SUCCESS);
  ASSERT_EQ(inst->process(&input_, fb_), FF_SUCCESS);
  const host::Image img = fb_.read();
  // The centre pixel of the 64 x 36 frame must match the 0.4 grey input in each colour channel,
  // within 1.5/255.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(img.at(32, 18)[c], 0.4f, 1.5f / 255.0f) << "channel " << c;
}

TEST_F(BoundaryGl, SettingAnElementValueSucceedsAndChangesNothing) {
  auto inst = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(inst);
  void* h = inst->handle();
  FFMixed five;
  // PointerValue is zeroed first so that every byte of the union is defined. Then 5.0f's bits are
  // written into UIntValue.
  five.PointerValue = nullptr;
  const float fiveValue = 5.0f;
  std::memcpy(&five.UIntValue, &fiveValue, sizeof fiveValue);
  struct Case {
    std::uint32_t param, element;
    std::uint32_t result;
  };
  // Valid pairs are Mode's element 1 and Cell's only element 0, and these succeed. Mode's element
  // 2, Cell's element 1 and parameter 23 do not exist, and these fail.
  const Case cases[] = {
      {0, 1, FF_SUCCESS},  // Mode's second option
      {1, 0, FF_SUCCESS},  // Cell, ranged: one element
      {0, 2, FF_FAIL},     {1, 1, FF_FAIL}, {23, 0, FF_FAIL},
  };
  for (const Case& c : cases) {
    SetParameterElementValueStruct rec{c.param, c.element, five};
    EXPECT_EQ(lib_->callPtr(FF_SET_PARAMETER_ELEMENT_VALUE, &rec, h).UIntValue, c.result)
        << "parameter " << c.param << ", element " << c.element;
  }
  EXPECT_EQ(lib_->callPtr(FF_SET_PARAMETER_ELEMENT_VALUE, nullptr, h).UIntValue, FF_FAIL);
  SetParameterElementValueStruct rec{0, 1, five};
  // A valid record sent with a null instance handle must still fail.
  EXPECT_EQ(lib_->callPtr(FF_SET_PARAMETER_ELEMENT_VALUE, &rec, nullptr).UIntValue, FF_FAIL);
  // Nothing changed: the element keeps its value and name, the parameters theirs.
  GetParameterElementStruct second{0, 1};
  // After element value 5.0 is sent, Mode's second element still reads 1.0 and "White". Mode and
  // Cell also keep their defaults of 0 and 14.
  EXPECT_FLOAT_EQ(asFloat(lib_->callPtr(FF_GET_PARAMETER_ELEMENT_VALUE, &second, h).UIntValue), 1.0f);
  EXPECT_STREQ(static_cast<const char*>(lib_->callPtr(FF_GET_PARAMETER_ELEMENT_NAME, &second, h).PointerValue),
               "White");
  EXPECT_FLOAT_EQ(asFloat(lib_->callU(FF_GET_PARAMETER, 0u, h)), 0.0f);
  EXPECT_FLOAT_EQ(asFloat(lib_->callU(FF_GET_PARAMETER, 1u, h)), 14.0f);
}

// The host state is checked after instantiation, after each of three frames, after a frame at a
// changed render scale, and after deinstantiation.
TEST_F(BoundaryGl, HostStateContractAfterInstantiateProcessAndDeinstantiate) {
  fb_.bindAndClear();
  auto inst = host::PluginInstance::create(*lib_, fb_);
  ASSERT_TRUE(inst);
  testenv::expectHostState(fb_);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(inst->process(&input_, fb_), FF_SUCCESS);
    testenv::expectHostState(fb_);
  }
  // 3.0 selects the fourth Render_Scale option, "50%".
  inst->setParam("Render_Scale", 3.0f);  // through the scaled target and the blit
  ASSERT_EQ(inst->process(&input_, fb_), FF_SUCCESS);
  testenv::expectHostState(fb_);
  // The handle is copied before deinstantiating so that the same, now dead, handle can be sent a
  // second time.
  void* handle = inst->handle();
  EXPECT_EQ(inst->deinstantiate(), FF_SUCCESS);
  testenv::expectHostState(fb_);
  EXPECT_EQ(lib_->callU(FF_DEINSTANTIATE_GL, 0u, handle), FF_FAIL);  // a second release is refused
}

TEST_F(BoundaryGl, TheHostStateGuardPutsBackEveryUnitThePlugInUses) {
  // The passes unbind what they bind; the guard around every drawing call is what still
  // hands the host its own bindings should one of them not, so it covers units 0 to 15.
  ASSERT_TRUE(kit::ensureGlLoaded());
  fb_.bindAndClear();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  {
    // The guard is constructed with the host's FBO. A texture is bound on all 16 units inside its
    // scope, so the guard's destructor must restore every unit before the check below runs.
    const kit::HostStateGuard guard(fb_.fbo);
    for (GLuint unit = 0; unit < 16; ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, texture);
    }
  }
  testenv::expectHostState(fb_);
  // The texture is deleted only after the state check, so the check runs while the texture the
  // guard had to undo still exists.
  glDeleteTextures(1, &texture);
}

TEST_F(BoundaryGl, HostStateContractOnALargeOutput) {
  // 2560 x 1600 at full scale: every unit up to the inertia field's, the last, is bound for
  // the main pass.
  host::HostFramebuffer big = host::HostFramebuffer::create(2560, 1600);
  {
    // The instance lives in an inner scope so that it is destroyed before the large framebuffer is
    // released.
    auto inst = host::PluginInstance::create(*lib_, big);
    ASSERT_TRUE(inst);
    // 1.0 selects "Full", so the main pass renders at the full 2560 x 1600 size.
    ASSERT_TRUE(inst->setParam("Render_Scale", 1.0f));
    ASSERT_EQ(inst->process(&input_, big), FF_SUCCESS);
    testenv::expectHostState(big);
  }
  big.release();
}

}  // namespace
