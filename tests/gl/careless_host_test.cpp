// A careless host leaves its own GL state behind before every call (instantiation, each
// frame, deinstantiation). The plug-in must still draw exactly the frames it draws for a
// host that keeps the default state, and the host must find its state as it left it after
// every call.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gl_test_env.h"
#include "kit/ffgl.h"

namespace {

using namespace ffgl;

constexpr int kW = 256, kH = 144;
constexpr int kFrames = 3;
constexpr int kUnits = 16;

// Settings under which every stage shows in the picture: rendered at half size and upscaled
// through a filter, a network coarse enough to leave the picture visible between its
// links, and the subject keyed from the picture so that the analysis fields steer the look.
struct Setting {
  const char* name;
  float value;
};
const Setting kSettings[] = {{"Render_Scale", 3.0f}, {"Cell", 60.0f}, {"Scope", 1.0f}, {"Mask_Source", 1.0f}};

// What a careless host has lying around when it calls.
struct HostObjects {
  GLuint sampler = 0, program = 0, vertexArray = 0, unpackBuffer = 0, texture = 0;
  host::HostFramebuffer readFramebuffer;
};

struct Leftover {
  const char* name;
  void (*apply)(const HostObjects&);
  // The host's program was deleted while current. It goes as soon as a call replaces it;
  // after such a call the host finds no program.
  bool programDeleted = false;
};

void applyAll(const HostObjects& o);
GLuint hostProgram();

const Leftover kLeftovers[] = {
    {"cull_front_and_back",
     [](const HostObjects&) {
       glEnable(GL_CULL_FACE);
       glCullFace(GL_FRONT_AND_BACK);
     }},
    {"rasterizer_discard", [](const HostObjects&) { glEnable(GL_RASTERIZER_DISCARD); }},
    {"colour_mask_green_and_alpha_off", [](const HostObjects&) { glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE); }},
    {"scissor_8x8",
     [](const HostObjects&) {
       glEnable(GL_SCISSOR_TEST);
       glScissor(0, 0, 8, 8);
     }},
    {"polygon_mode_lines", [](const HostObjects&) { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }},
    {"nearest_samplers_on_units_0_to_15",
     [](const HostObjects& o) {
       for (GLuint u = 0; u < kUnits; ++u) glBindSampler(u, o.sampler);
     }},
    {"additive_blending",
     [](const HostObjects&) {
       glEnable(GL_BLEND);
       glBlendFunc(GL_ONE, GL_ONE);
     }},
    {"program_deleted_while_current",
     [](const HostObjects&) {
       const GLuint doomed = hostProgram();
       glUseProgram(doomed);
       glDeleteProgram(doomed);
     },
     true},
    {"program_vertex_array_texture_and_unit_3",
     [](const HostObjects& o) {
       glUseProgram(o.program);
       glBindVertexArray(o.vertexArray);
       glActiveTexture(GL_TEXTURE3);
       glBindTexture(GL_TEXTURE_2D, o.texture);
     }},
    {"pixel_unpack_buffer", [](const HostObjects& o) { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, o.unpackBuffer); }},
    {"depth_test_never",
     [](const HostObjects&) {
       glEnable(GL_DEPTH_TEST);
       glDepthFunc(GL_NEVER);
     }},
    {"stencil_test_never",
     [](const HostObjects&) {
       glEnable(GL_STENCIL_TEST);
       glStencilFunc(GL_NEVER, 0, 0xFF);
     }},
    {"other_read_framebuffer",
     [](const HostObjects& o) { glBindFramebuffer(GL_READ_FRAMEBUFFER, o.readFramebuffer.fbo); }},
    {"logic_op_copy_inverted",
     [](const HostObjects&) {
       glEnable(GL_COLOR_LOGIC_OP);
       glLogicOp(GL_COPY_INVERTED);
     }},
    {"second_draw_buffer_blended_and_masked",
     [](const HostObjects&) {
       glEnablei(GL_BLEND, 1);
       glBlendFunc(GL_ONE, GL_ONE);
       glColorMaski(1, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
     }},
    {"all_of_them", applyAll},
};

// Test names and messages show the row's name, not its bytes.
void PrintTo(const Leftover& l, std::ostream* os) { *os << l.name; }

void applyAll(const HostObjects& o) {
  for (const Leftover& l : kLeftovers) {
    if (l.apply != applyAll) l.apply(o);
  }
}

// Back to the state the careful host keeps.
void defaultState() {
  for (GLenum cap : {GL_CULL_FACE, GL_RASTERIZER_DISCARD, GL_SCISSOR_TEST, GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST,
                     GL_COLOR_LOGIC_OP}) {
    glDisable(cap);
  }
  glCullFace(GL_BACK);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  for (GLuint u = 0; u < kUnits; ++u) glBindSampler(u, 0);
  glBlendFunc(GL_ONE, GL_ZERO);
  glUseProgram(0);
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glDepthFunc(GL_LESS);
  glStencilFunc(GL_ALWAYS, 0, 0xFF);
  glLogicOp(GL_COPY);
}

// The host-visible state a plug-in call could disturb, as named values.
using StateList = std::vector<std::pair<std::string, GLint>>;

StateList hostState() {
  StateList s;
  auto integers = [&s](const std::string& name, GLenum what, int count) {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(what, v);
    for (int i = 0; i < count; ++i) s.emplace_back(name + "[" + std::to_string(i) + "]", v[i]);
  };
  const std::pair<const char*, GLenum> capabilities[] = {
      {"culling", GL_CULL_FACE},        {"rasterizer discard", GL_RASTERIZER_DISCARD}, {"scissor test", GL_SCISSOR_TEST},
      {"depth test", GL_DEPTH_TEST},    {"stencil test", GL_STENCIL_TEST},             {"logic op", GL_COLOR_LOGIC_OP}};
  for (const auto& [name, cap] : capabilities) s.emplace_back(name, glIsEnabled(cap));
  for (GLuint b = 0; b < 2; ++b) {
    GLboolean m[4];
    glGetBooleani_v(GL_COLOR_WRITEMASK, b, m);
    s.emplace_back("blend on draw buffer " + std::to_string(b), glIsEnabledi(GL_BLEND, b));
    s.emplace_back("colour mask of draw buffer " + std::to_string(b), m[0] | (m[1] << 1) | (m[2] << 2) | (m[3] << 3));
  }
  integers("polygon mode", GL_POLYGON_MODE, 1);
  integers("cull face mode", GL_CULL_FACE_MODE, 1);
  integers("scissor box", GL_SCISSOR_BOX, 4);
  integers("blend source", GL_BLEND_SRC_RGB, 1);
  integers("blend destination", GL_BLEND_DST_RGB, 1);
  integers("depth function", GL_DEPTH_FUNC, 1);
  integers("stencil function", GL_STENCIL_FUNC, 1);
  integers("logic op mode", GL_LOGIC_OP_MODE, 1);
  integers("program", GL_CURRENT_PROGRAM, 1);
  integers("vertex array", GL_VERTEX_ARRAY_BINDING, 1);
  integers("array buffer", GL_ARRAY_BUFFER_BINDING, 1);
  integers("pixel unpack buffer", GL_PIXEL_UNPACK_BUFFER_BINDING, 1);
  integers("pixel pack buffer", GL_PIXEL_PACK_BUFFER_BINDING, 1);
  integers("draw framebuffer", GL_DRAW_FRAMEBUFFER_BINDING, 1);
  integers("read framebuffer", GL_READ_FRAMEBUFFER_BINDING, 1);
  integers("viewport", GL_VIEWPORT, 4);
  integers("active texture", GL_ACTIVE_TEXTURE, 1);
  GLint active = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  for (int u = 0; u < kUnits; ++u) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
    integers("sampler on unit " + std::to_string(u), GL_SAMPLER_BINDING, 1);
    integers("texture on unit " + std::to_string(u), GL_TEXTURE_BINDING_2D, 1);
  }
  glActiveTexture(static_cast<GLenum>(active));
  return s;
}

std::string differences(const StateList& expected, const StateList& actual) {
  std::ostringstream out;
  for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    if (expected[i] != actual[i]) {
      out << expected[i].first << " should be " << expected[i].second << ", is " << actual[i].second << "; ";
    }
  }
  return out.str();
}

// The host's output with a depth and stencil buffer, so that depth and stencil tests bite.
struct DepthStencilOutput {
  host::HostFramebuffer colour;
  GLuint renderbuffer = 0;

  void create() {
    colour = host::HostFramebuffer::create(kW, kH);
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kW, kH);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, colour.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // What hosts do before each call: bind, set the viewport, clear.
  void bindAndClear() const {
    colour.bindAndClear();
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  void release() {
    colour.release();
    if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = 0;
  }
};

GLuint compile(GLenum stage, const char* text) {
  const GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

// Any linked program of the host's own.
GLuint hostProgram() {
  const GLuint vs = compile(GL_VERTEX_SHADER, "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n");
  const GLuint fs = compile(GL_FRAGMENT_SHADER, "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  return p;
}

// A bright disc on a dim gradient: a subject for the luma key, edges for the filters.
host::Image subject() {
  host::Image img = host::Image::filled(kW, kH, 0, 0, 0, 1);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kW;
      const float v = (static_cast<float>(y) + 0.5f) / kH;
      const bool inside = std::hypot((u - 0.5f) * kW / kH, v - 0.5f) < 0.35f;
      float* p = img.at(x, y);
      p[0] = inside ? 0.9f : 0.2f * u;
      p[1] = inside ? 0.8f : 0.1f;
      p[2] = inside ? 0.3f * v : 0.3f;
    }
  }
  return img;
}

void writeFailureImages(const std::string& name, const host::Image& actual, const host::Image& expected) {
  testenv::writeFailureImages("careless_host", name, {{"actual", &actual}, {"expected", &expected}});
}

class CarelessHost : public ::testing::TestWithParam<Leftover> {
 protected:
  // One library copy whose shader clock follows the host's time (fixed by its first frame),
  // and the frames a careful host gets from it.
  static void SetUpTestSuite() {
    testenv::context();
    lib_ = testenv::loadNodeweave().release();
    if (!lib_) return;
    const std::vector<host::ParamInfo> params = lib_->queryParameters();
    for (const Setting& s : kSettings) settingIndex_.push_back(host::PluginLibrary::findParam(params, s.name));
    input_ = new host::InputTexture(host::InputTexture::create(subject(), kW, kH));
    host::HostFramebuffer out = host::HostFramebuffer::create(kW, kH);
    setenv("FX_DEMO_CLOCK", "1", 1);
    auto careful = host::PluginInstance::create(*lib_, out);
    if (careful) {
      applySettings(careful->handle());
      for (int i = 0; i < kFrames; ++i) {
        careful->setTime(frameTime(i));
        careful->process(input_, out);
        testenv::expectHostState(out);
        careful_.push_back(out.read());
      }
    }
    unsetenv("FX_DEMO_CLOCK");
    careful.reset();
    out.release();
  }
  static void TearDownTestSuite() {
    if (input_) input_->release();
    delete input_;
    input_ = nullptr;
    delete lib_;
    lib_ = nullptr;
    careful_.clear();
    settingIndex_.clear();
  }
  static double frameTime(int i) { return 5.0 + i / 60.0; }
  static bool applySettings(void* handle) {
    bool ok = true;
    for (std::size_t i = 0; i < settingIndex_.size(); ++i) {
      SetParameterStruct rec{};
      rec.ParameterNumber = static_cast<std::uint32_t>(settingIndex_[i]);
      std::memcpy(&rec.NewParameterValue.UIntValue, &kSettings[i].value, sizeof(float));
      ok = ok && lib_->callPtr(FF_SET_PARAMETER, &rec, handle).UIntValue == FF_SUCCESS;
    }
    return ok;
  }

  void SetUp() override {
    ASSERT_TRUE(lib_);
    for (int index : settingIndex_) ASSERT_GE(index, 0);
    ASSERT_EQ(careful_.size(), static_cast<std::size_t>(kFrames));
    out_.create();
    objects_.readFramebuffer = host::HostFramebuffer::create(kW, kH);
    objects_.program = hostProgram();
    glGenVertexArrays(1, &objects_.vertexArray);
    glGenSamplers(1, &objects_.sampler);
    glSamplerParameteri(objects_.sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(objects_.sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenBuffers(1, &objects_.unpackBuffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, objects_.unpackBuffer);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    objects_.texture = host::InputTexture::create(host::Image::filled(4, 4, 1, 0, 1, 1), 4, 4).name;
  }
  void TearDown() override {
    defaultState();
    out_.release();
    objects_.readFramebuffer.release();
    glDeleteProgram(objects_.program);
    glDeleteVertexArrays(1, &objects_.vertexArray);
    glDeleteSamplers(1, &objects_.sampler);
    glDeleteBuffers(1, &objects_.unpackBuffer);
    glDeleteTextures(1, &objects_.texture);
  }

  // One plug-in call with the leftover state in place; the state must survive the call.
  template <typename Call>
  auto carelessCall(const char* what, Call call) {
    GetParam().apply(objects_);
    StateList expected = hostState();
    const auto result = call();
    for (auto& [name, value] : expected) {
      if (GetParam().programDeleted && name == "program[0]" && !glIsProgram(static_cast<GLuint>(value))) value = 0;
    }
    EXPECT_EQ(differences(expected, hostState()), "") << "after " << what;
    defaultState();
    return result;
  }

  static host::PluginLibrary* lib_;
  static host::InputTexture* input_;
  static std::vector<int> settingIndex_;
  static std::vector<host::Image> careful_;
  DepthStencilOutput out_;
  HostObjects objects_;
};
host::PluginLibrary* CarelessHost::lib_ = nullptr;
host::InputTexture* CarelessHost::input_ = nullptr;
std::vector<int> CarelessHost::settingIndex_;
std::vector<host::Image> CarelessHost::careful_;

TEST_P(CarelessHost, DrawsTheCarefulHostsFramesAndLeavesItsState) {
  out_.bindAndClear();
  FFGLViewportStruct viewport{0, 0, kW, kH};
  void* handle = carelessCall("instantiation", [&] { return lib_->callPtr(FF_INSTANTIATE_GL, &viewport).PointerValue; });
  ASSERT_TRUE(handle && reinterpret_cast<std::uintptr_t>(handle) != FF_FAIL);
  ASSERT_TRUE(applySettings(handle));

  FFGLTextureStruct texture{static_cast<std::uint32_t>(kW), static_cast<std::uint32_t>(kH),
                            static_cast<std::uint32_t>(kW), static_cast<std::uint32_t>(kH), input_->name};
  FFGLTextureStruct* inputs[1] = {&texture};
  ProcessOpenGLStruct frame{};
  frame.numInputTextures = 1;
  frame.inputTextures = inputs;
  frame.HostFBO = out_.colour.fbo;
  for (int i = 0; i < kFrames; ++i) {
    const double t = frameTime(i);
    lib_->callPtr(FF_SET_TIME, &t, handle);
    out_.bindAndClear();
    const std::uint32_t result =
        carelessCall("frame", [&] { return lib_->callPtr(FF_PROCESS_OPENGL, &frame, handle).UIntValue; });
    ASSERT_EQ(result, FF_SUCCESS) << "frame " << i;
    const host::Image actual = out_.colour.read();
    if (actual.rgba != careful_[static_cast<std::size_t>(i)].rgba) {
      writeFailureImages(std::string(GetParam().name) + "_frame" + std::to_string(i), actual,
                         careful_[static_cast<std::size_t>(i)]);
    }
  }
  EXPECT_EQ(carelessCall("deinstantiation", [&] { return lib_->call(FF_DEINSTANTIATE_GL, 0u, handle).UIntValue; }),
            FF_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Leftovers, CarelessHost, ::testing::ValuesIn(kLeftovers),
                         [](const ::testing::TestParamInfo<Leftover>& row) { return std::string(row.param.name); });

}  // namespace
