// Whatever a host sends, the show goes on: non-finite and absurd parameter values, extreme
// viewports, lying or dangling input records, broken time and beat. Every frame either draws
// a valid premultiplied picture or returns FF_FAIL, the GL state contract holds after every
// call, the instance recovers once the values are sane again, and a well-behaved instance
// on the same context keeps drawing exactly what it drew before.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gl_census.h"
#include "gl_test_env.h"
#include "host_script.h"
#include "kit/ffgl.h"

namespace {

using namespace ffgl;

constexpr std::uint32_t kRGBA32F = 0x8814;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kW = 96, kH = 12;  // analysis fields of 480 x 60: quick frames

host::Image subject(int w, int h) {
  host::Image img = host::Image::filled(w, h, 0, 0, 0, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
      const float a = std::hypot(u - 0.5f, v - 0.5f) < 0.35f ? 1.0f : 0.0f;
      float* p = img.at(x, y);
      p[0] = a * u;
      p[1] = a * 0.8f;
      p[2] = a * v;
      p[3] = a;
    }
  }
  return img;
}

// The analysis-field textures (RGBA16F) among the textures made since `mark`: the tallest one's
// height and their bytes together.
struct FieldTextures {
  int tallest = 0;
  double bytes = 0;
};
FieldTextures fieldTexturesSince(const testenv::GlNameMarks& mark) {
  FieldTextures f;
  const testenv::GlNameMarks now = testenv::nextGlNames();
  for (GLuint t = mark.textures; t < now.textures; ++t) {
    if (!glIsTexture(t)) continue;
    GLint w = 0, h = 0, format = 0;
    glBindTexture(GL_TEXTURE_2D, t);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    if (format != GL_RGBA16F) continue;
    f.tallest = std::max(f.tallest, static_cast<int>(h));
    f.bytes += 8.0 * w * h;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return f;
}

float maxDifference(const host::Image& a, const host::Image& b) {
  float d = 0.0f;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) d = std::max(d, std::fabs(a.rgba[i] - b.rgba[i]));
  return d;
}

class Hostile : public ::testing::Test {
 protected:
  // One library copy for the suite, its shader clock following the host's time (fixed by
  // the copy's first frame), so that broken host times reach the shaders as well.
  static void SetUpTestSuite() {
    testenv::context();
    lib_ = testenv::loadNodeweave().release();
    if (lib_) params_ = lib_->queryParameters();
  }
  static void TearDownTestSuite() {
    delete lib_;
    lib_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(lib_);
    input_ = host::InputTexture::create(subject(kW, kH), kW, kH);
    out_ = host::HostFramebuffer::create(kW, kH, kRGBA32F);
    goodOut_ = host::HostFramebuffer::create(kW, kH, kRGBA32F);
    // The bystander: same context, same library, sane calls. Without edge smoothing its
    // picture settles within a few frames at a fixed host time.
    good_ = host::PluginInstance::create(*lib_, goodOut_);
    ASSERT_TRUE(good_);
    good_->setParam("Edge_Smooth", 0.0f);
    setenv("FX_DEMO_CLOCK", "1", 1);
    for (int i = 0; i < 8; ++i) {
      good_->setTime(10.0);
      good_->process(&input_, goodOut_);
    }
    unsetenv("FX_DEMO_CLOCK");
    reference_ = goodOut_.read();
    ASSERT_TRUE(testenv::validPremultiplied(reference_));
    inst_ = host::PluginInstance::create(*lib_, out_);
    ASSERT_TRUE(inst_);
  }
  void TearDown() override {
    inst_.reset();
    good_.reset();
    input_.release();
    out_.release();
    goodOut_.release();
  }

  // The Studio 3D look may put colour above alpha in its highlights by design; with it on,
  // a frame must still be finite with alpha in 0..1.
  bool strict(const host::PluginInstance& inst) const {
    const int index = host::PluginLibrary::findParam(params_, "Studio_3D");
    const std::uint32_t bits = lib_->callU(FF_GET_PARAMETER, static_cast<std::uint32_t>(index), inst.handle());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return !(v > 0.001f);
  }

  // Judges the frame the host has just asked for.
  void judge(std::uint32_t result, const host::HostFramebuffer& out, const std::string& what) {
    testenv::expectHostState(out);
    ASSERT_TRUE(result == FF_SUCCESS || result == FF_FAIL) << what << ": returned " << result;
    if (result == FF_SUCCESS) {
      EXPECT_EQ(testenv::pictureProblem(out.read(), strict(*inst_)), "") << what;
    }
  }

  // A frame with an honest input; with sane values it must draw.
  void frame(const std::string& what, bool mustDraw = false) {
    time_ += 1.0 / 60.0;
    inst_->setTime(time_);
    const std::uint32_t result = inst_->process(&input_, out_);
    judge(result, out_, what);
    if (mustDraw) {
      EXPECT_EQ(result, FF_SUCCESS) << what;
    }
  }

  // A frame with the texture record as given.
  std::uint32_t frameWith(const FFGLTextureStruct& record, const std::string& what) {
    out_.bindAndClear();
    FFGLTextureStruct rec = record;
    FFGLTextureStruct* list[1] = {&rec};
    ProcessOpenGLStruct p{};
    p.numInputTextures = 1;
    p.inputTextures = list;
    p.HostFBO = out_.fbo;
    const std::uint32_t result = lib_->callPtr(FF_PROCESS_OPENGL, &p, inst_->handle()).UIntValue;
    judge(result, out_, what);
    return result;
  }

  void expectBystanderUnaffected(const std::string& after) {
    good_->setTime(10.0);
    ASSERT_EQ(good_->process(&input_, goodOut_), FF_SUCCESS);
    testenv::expectHostState(goodOut_);
    EXPECT_LE(maxDifference(goodOut_.read(), reference_), 1e-4f) << "bystander after " << after;
  }

  // Two settings between them put every stage in the way of a hostile value. "Direct":
  // the wrapper stages on (motion reveal, stabilisation) and the main pass drawing straight
  // into the float framebuffer, which shows a NaN or a colour above alpha as it is. "Busy":
  // an internal render at half size and debris, whose 8-bit targets would hide such values
  // in the main pass's output but not in the debris composite. Studio 3D stays off in both
  // so that the strict picture rule applies (it gets its own hostile values).
  enum class Setting { Direct, Busy };
  static const char* nameOf(Setting s) { return s == Setting::Direct ? "direct" : "busy"; }
  float settingValue(const host::ParamInfo& p, Setting s) const {
    static const std::map<std::string, float> direct = {{"Motion_Mode", 1.0f}, {"Scope", 1.0f}, {"Render_Scale", 1.0f}};
    static const std::map<std::string, float> busy = {
        {"Motion_Mode", 1.0f}, {"Scope", 1.0f}, {"Material", 1.0f}, {"Debris", 1.0f}, {"Render_Scale", 3.0f}};
    const auto& values = s == Setting::Direct ? direct : busy;
    const auto it = values.find(p.name);
    return it != values.end() ? it->second : p.defaultValue;
  }
  void apply(Setting s) {
    for (const host::ParamInfo& p : params_) inst_->setParam(p.index, settingValue(p, s));
  }

  static host::PluginLibrary* lib_;
  static std::vector<host::ParamInfo> params_;
  host::InputTexture input_;
  host::HostFramebuffer out_, goodOut_;
  std::unique_ptr<host::PluginInstance> good_, inst_;
  host::Image reference_;
  double time_ = 20.0;
};
host::PluginLibrary* Hostile::lib_ = nullptr;
std::vector<host::ParamInfo> Hostile::params_;

constexpr float kHostileValues[] = {kNaN, kInf, -kInf, 1e30f, -1e30f};

TEST_F(Hostile, EveryParameterAtNonFiniteAndHugeValues) {
  for (Setting setting : {Setting::Direct, Setting::Busy}) {
    apply(setting);
    for (int i = 0; i < 3; ++i) frame(std::string(nameOf(setting)) + " setting", true);
    for (const host::ParamInfo& p : params_) {
      for (float v : kHostileValues) {
        const std::string what = p.name + " = " + std::to_string(v) + ", " + nameOf(setting);
        out_.bindAndClear();
        EXPECT_EQ(inst_->setParam(p.index, v), FF_SUCCESS) << what;
        testenv::expectHostState(out_);
        // Two frames: the first writes the value into the temporal state, the second reads it.
        for (int i = 0; i < 2; ++i) frame(what);
      }
      inst_->setParam(p.index, settingValue(p, setting));
      for (int i = 0; i < 2; ++i) frame(p.name + " sane again, " + nameOf(setting), true);
      expectBystanderUnaffected(p.name + ", " + nameOf(setting));
    }
  }
}

TEST_F(Hostile, AllParametersHostileAtOnce) {
  for (float v : kHostileValues) {
    const std::string what = "every parameter = " + std::to_string(v);
    for (const host::ParamInfo& p : params_) inst_->setParam(p.index, v);
    for (int i = 0; i < 3; ++i) frame(what);
    // The same with every stage switched on, Studio 3D included.
    for (const char* name : {"Motion_Mode", "Material", "Render_Scale", "Scope"}) inst_->setParam(name, 1.0f);
    inst_->setParam("Studio_3D", 1.0f);
    for (int i = 0; i < 3; ++i) frame(what + ", every stage on");
    expectBystanderUnaffected(what);
  }
  apply(Setting::Direct);
  for (int i = 0; i < 3; ++i) frame("sane values again", true);
}

TEST_F(Hostile, ExtremeViewports) {
  GLint maxViewport[2] = {0, 0}, maxTexture = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  const int maxSide = std::min({maxViewport[0], maxViewport[1], maxTexture});
  ASSERT_GT(maxSide, 16);
  struct Case {
    int w, h;
  };
  // The driver's maximum only along one side: a square at the maximum would need gigabytes.
  // LED strips and pixel-mapped columns are real outputs: every one of these draws, and the
  // fields never grow past those of a 1 : 4 portrait (480 x 1920, eleven RGBA16F targets).
  const Case cases[] = {{1, 1}, {4000, 16}, {16, 4000}, {16, 546}, {maxSide, 16}, {16, maxSide}};
  constexpr double kFieldBytesBound = 11.0 * 480 * 1920 * 8;
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    // Float, so that a NaN would show: one side at most 16 texels keeps it a few megabytes.
    host::HostFramebuffer out = host::HostFramebuffer::create(c.w, c.h, kRGBA32F);
    {
      const testenv::GlNameMarks mark = testenv::nextGlNames();
      auto inst = host::PluginInstance::create(*lib_, out);
      ASSERT_TRUE(inst) << what;
      testenv::expectHostState(out);
      inst->setParam("Motion_Mode", 1.0f);  // the stabilised input follows the render size
      for (int i = 0; i < 2; ++i) {
        inst->setTime(time_ += 1.0 / 60.0);
        EXPECT_EQ(inst->process(&input_, out), FF_SUCCESS) << what;
        testenv::expectHostState(out);
        EXPECT_TRUE(testenv::validPremultiplied(out.read())) << what;
      }
      const FieldTextures fields = fieldTexturesSince(mark);
      EXPECT_LE(fields.tallest, 1920) << what;
      EXPECT_LE(fields.bytes, kFieldBytesBound) << what;
      // The same size reached through a resize of a running instance.
      out_.bindAndClear();
      EXPECT_EQ(inst_->resize(out), FF_SUCCESS);
      EXPECT_EQ(inst_->process(&input_, out), FF_SUCCESS) << what << " after a resize";
      testenv::expectHostState(out);
      EXPECT_TRUE(testenv::validPremultiplied(out.read())) << what << " after a resize";
      EXPECT_EQ(inst_->resize(out_), FF_SUCCESS);
      out.bindAndClear();
      EXPECT_EQ(inst->deinstantiate(), FF_SUCCESS);
      testenv::expectHostState(out);
    }
    out.release();
    expectBystanderUnaffected(what);
  }
  // A viewport record at the limits of its type while the framebuffer is small.
  for (std::uint32_t side : {0u, 0xFFFFFFFFu, static_cast<std::uint32_t>(maxSide)}) {
    out_.bindAndClear();
    FFGLViewportStruct vp{0, 0, side, side};
    EXPECT_EQ(lib_->callPtr(FF_RESIZE, &vp, inst_->handle()).UIntValue, FF_SUCCESS);
    frame("viewport record " + std::to_string(side) + " on a small framebuffer");
  }
  expectBystanderUnaffected("viewport records");
}

TEST_F(Hostile, InputRecordsThatLieOrDangle) {
  // Stabilisation and the motion reveal size their targets from the input record.
  host::InputTexture padded = host::InputTexture::create(subject(kW, kH), 256, 128);
  GLuint deleted = 0;
  glGenTextures(1, &deleted);
  glBindTexture(GL_TEXTURE_2D, deleted);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &deleted);
  const std::uint32_t w = kW, h = kH, name = input_.name;
  struct Case {
    const char* what;
    FFGLTextureStruct rec;
    bool texture = true;  // the name is a texture; a frame from anything else fails
  };
  const Case cases[] = {
      {"hardware size above the visible size", {w, h, 256, 128, padded.name}},
      {"a 1x1 picture in a large allocation", {1, 1, 256, 128, padded.name}},
      {"visible size above the hardware size", {2 * w, 2 * h, w, h, name}},
      {"visible width 0", {0, h, w, h, name}},
      {"visible height 0", {w, 0, w, h, name}},
      {"hardware size 0", {w, h, 0, 0, name}},
      {"all sizes 0", {0, 0, 0, 0, name}},
      {"sizes at the top of their type", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, name}},
      {"texture name 0", {w, h, w, h, 0}},
      {"a deleted texture", {w, h, w, h, deleted}, false},
      {"a name never made", {w, h, w, h, 0x100000u}, false},
  };
  for (Setting setting : {Setting::Direct, Setting::Busy}) {
    apply(setting);
    for (const Case& c : cases) {
      for (int i = 0; i < 2; ++i) {
        const std::uint32_t result = frameWith(c.rec, std::string(c.what) + ", " + nameOf(setting));
        if (!c.texture) {
          EXPECT_EQ(result, FF_FAIL) << c.what;
        }
      }
    }
    expectBystanderUnaffected(nameOf(setting));
  }
  // Lists that hold no usable record.
  for (int i = 0; i < 2; ++i) {
    out_.bindAndClear();
    FFGLTextureStruct* none[1] = {nullptr};
    ProcessOpenGLStruct p{1, none, out_.fbo};
    EXPECT_EQ(lib_->callPtr(FF_PROCESS_OPENGL, &p, inst_->handle()).UIntValue, FF_FAIL);
    testenv::expectHostState(out_);
    ProcessOpenGLStruct empty{0, nullptr, out_.fbo};
    EXPECT_EQ(lib_->callPtr(FF_PROCESS_OPENGL, &empty, inst_->handle()).UIntValue, FF_FAIL);
    testenv::expectHostState(out_);
  }
  for (int i = 0; i < 3; ++i) frame("an honest record again", true);
  EXPECT_TRUE(testenv::validPremultiplied(out_.read()));
  padded.release();
}

TEST_F(Hostile, BrokenHostTimeAndBeat) {
  const double dNaN = std::numeric_limits<double>::quiet_NaN();
  const double dInf = std::numeric_limits<double>::infinity();
  for (Setting setting : {Setting::Direct, Setting::Busy}) {
    apply(setting);
    for (double t : {dNaN, -1.0, -1e300, 1e300, dInf, -dInf, 1e15, 4096.0, 0.0}) {
      const std::string what = "host time " + std::to_string(t) + ", " + nameOf(setting);
      for (int i = 0; i < 2; ++i) {
        out_.bindAndClear();
        EXPECT_EQ(inst_->setTime(t), FF_SUCCESS);
        testenv::expectHostState(out_);
        judge(inst_->process(&input_, out_), out_, what);
      }
    }
    for (float phase : {-5.0f, 7.5f, kNaN, kInf, -kInf, 1e30f, 0.98f, 0.02f}) {
      for (float bpm : {kNaN, 0.0f, -120.0f, 1e30f}) {
        const std::string what =
            "bpm " + std::to_string(bpm) + ", bar phase " + std::to_string(phase) + ", " + nameOf(setting);
        out_.bindAndClear();
        EXPECT_EQ(inst_->setBeat(bpm, phase), FF_SUCCESS);
        testenv::expectHostState(out_);
        frame(what);
      }
    }
    expectBystanderUnaffected(std::string("broken times and beats, ") + nameOf(setting));
  }
  inst_->setBeat(120.0f, 0.5f);
  for (int i = 0; i < 3; ++i) frame("sane time and beat again", true);
  EXPECT_TRUE(testenv::validPremultiplied(out_.read()));
}

}  // namespace
