// A hand-written FFGL 2.1 effect for the OBS filter's tests, made without our kit: every
// parameter type a host can show, a picture that reports what the host sent, and the GL
// state of a careless effect left behind after every call.
//
// The picture: in its upper half eight vertical bands of grey, left to right
//   0 Level (0..1)   1 Switch (0 or 1)   2 events received, /255   3 Shape's index, /2
//   4 Steps, /10     5 Caption's length, /255   6 host time in tenths of a second, mod 256, /255
//   7 frames drawn since instantiation, mod 256, /255
// and black below: a host that shows the picture upside down shows the bands at the bottom.
// The lower half turns red for good once the host has told the plug-in to deinitialise
// (code 2) while an instance was alive.
// After each call it leaves its own framebuffer, program, vertex array, buffer, textures and
// sampler bound, texture unit 3 active, blending, scissor, depth, culling and sRGB writes on,
// a one-pixel viewport and scissor box, a magenta clear colour, a partial colour mask, and a
// GL error. A host that puts none of it back draws magenta, nothing, or into the wrong place.
#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <string>

#include "glsl_texts.h"
#include "kit/dispatch_export.h"
#include "kit/ffgl.h"

namespace {

using namespace ffgl;

struct Param {
  const char* name;
  const char* displayName;
  const char* group;
  std::uint32_t type;
  float min, max, defaultValue;
};

constexpr Param kParams[] = {
    {"Level", "Glow Level", "Probe", FF_TYPE_STANDARD, 0.0f, 1.0f, 0.5f},
    {"Switch", "Switch", "Probe", FF_TYPE_BOOLEAN, 0.0f, 1.0f, 0.0f},
    {"Flash", "Flash", "Probe", FF_TYPE_EVENT, 0.0f, 1.0f, 0.0f},
    {"Shape", "Shape", "", FF_TYPE_OPTION, 0.0f, 2.0f, 1.0f},
    {"Steps", "Steps", "", FF_TYPE_INTEGER, 0.0f, 10.0f, 3.0f},
    {"Caption", "Caption", "", FF_TYPE_TEXT, 0.0f, 0.0f, 0.0f},
};
constexpr std::uint32_t kParamCount = sizeof kParams / sizeof kParams[0];
constexpr const char* kShapes[] = {"Dot", "Ring", "Star"};
constexpr const char* kDefaultCaption = "hi";
constexpr int kBands = 8;

// The host's calls across instances.
int liveInstances = 0;
bool deinitialisedUnderInstances = false;

PluginInfoStruct makeInfo() {
  PluginInfoStruct info{};
  info.APIMajorVersion = 2;
  info.APIMinorVersion = 1;
  std::memcpy(info.PluginUniqueID, "TCAR", 4);
  std::strncpy(info.PluginName, "Careless Probe", sizeof info.PluginName);
  info.PluginType = FF_EFFECT;
  return info;
}
const PluginInfoStruct kInfo = makeInfo();
const PluginExtendedInfoStruct kExtendedInfo{1, 0, "", "", 0, nullptr};

struct Instance {
  float values[kParamCount];
  std::string caption = kDefaultCaption;
  int events = 0;
  double time = 0;
  int frames = 0;
  GLuint program = 0, vertexArray = 0, buffer = 0, texture = 0, sampler = 0, framebuffer = 0, fbTexture = 0;
};

FFMixed result(std::uint32_t value) {
  FFMixed m;
  m.PointerValue = nullptr;
  m.UIntValue = value;
  return m;
}
FFMixed pointer(const void* p) {
  FFMixed m;
  m.PointerValue = const_cast<void*>(p);
  return m;
}
FFMixed floatResult(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return result(bits);
}
float floatOf(FFMixed m) {
  float f;
  std::memcpy(&f, &m.UIntValue, sizeof f);
  return f;
}

GLuint compile(GLenum stage, const char* text) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

GLuint magentaTexture() {
  const unsigned char magenta[4] = {255, 0, 255, 255};
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, magenta);
  return t;
}

void makeObjects(Instance& in) {
  const GLuint vs = compile(GL_VERTEX_SHADER, glsl::tests_obs_careless_effect_vertex);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, glsl::tests_obs_careless_effect);
  in.program = glCreateProgram();
  glAttachShader(in.program, vs);
  glAttachShader(in.program, fs);
  glLinkProgram(in.program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  glGenVertexArrays(1, &in.vertexArray);
  glGenBuffers(1, &in.buffer);
  glBindBuffer(GL_ARRAY_BUFFER, in.buffer);
  glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
  in.texture = magentaTexture();
  in.fbTexture = magentaTexture();
  glGenSamplers(1, &in.sampler);
  glGenFramebuffers(1, &in.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, in.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, in.fbTexture, 0);
}

void deleteObjects(Instance& in) {
  glDeleteProgram(in.program);
  glDeleteVertexArrays(1, &in.vertexArray);
  glDeleteBuffers(1, &in.buffer);
  glDeleteTextures(1, &in.texture);
  glDeleteTextures(1, &in.fbTexture);
  glDeleteSamplers(1, &in.sampler);
  glDeleteFramebuffers(1, &in.framebuffer);
}

// Everything a careless effect might leave behind.
void leaveAMess(const Instance& in) {
  glBindFramebuffer(GL_FRAMEBUFFER, in.framebuffer);
  glUseProgram(in.program);
  glBindVertexArray(in.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, in.buffer);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, in.texture);
  glBindSampler(0, in.sampler);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, in.texture);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ZERO, GL_ONE);
  glBlendEquationSeparate(GL_MAX, GL_MIN);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT_AND_BACK);
  glEnable(GL_FRAMEBUFFER_SRGB);
  glViewport(0, 0, 1, 1);
  glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
  glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
  glEnable(0x7FFF);  // no such capability: GL_INVALID_ENUM stays set
}

float bandValue(const Instance& in, int band) {
  switch (band) {
    case 0:
      return in.values[0];
    case 1:
      return in.values[1];
    case 2:
      return static_cast<float>(in.events % 256) / 255.0f;
    case 3:
      return in.values[3] / 2.0f;
    case 4:
      return in.values[4] / 10.0f;
    case 5:
      return static_cast<float>(in.caption.size() % 256) / 255.0f;
    case 6:
      return static_cast<float>(static_cast<long long>(std::lround(in.time * 10.0)) % 256) / 255.0f;
    default:
      return static_cast<float>(in.frames % 256) / 255.0f;
  }
}

FFResult draw(Instance& in, const ProcessOpenGLStruct* frame) {
  if (!frame) return FF_FAIL;
  ++in.frames;
  glBindFramebuffer(GL_FRAMEBUFFER, frame->HostFBO);
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  glClearColor(deinitialisedUnderInstances ? 1.0f : 0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  const GLint middle = vp[1] + vp[3] / 2;  // GL counts rows from the bottom
  for (int b = 0; b < kBands; ++b) {
    const GLint x0 = vp[0] + vp[2] * b / kBands, x1 = vp[0] + vp[2] * (b + 1) / kBands;
    glScissor(x0, middle, x1 - x0, vp[1] + vp[3] - middle);
    const float v = bandValue(in, b);
    glClearColor(v, v, v, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  leaveAMess(in);
  return FF_SUCCESS;
}

void setParam(Instance& in, const SetParameterStruct* p) {
  if (!p || p->ParameterNumber >= kParamCount) return;
  const std::uint32_t i = p->ParameterNumber;
  if (kParams[i].type == FF_TYPE_TEXT) {
    const char* text = static_cast<const char*>(p->NewParameterValue.PointerValue);
    in.caption = text ? text : "";
    return;
  }
  const float v = floatOf(p->NewParameterValue);
  if (kParams[i].type == FF_TYPE_EVENT && v > 0.5f && in.values[i] <= 0.5f) ++in.events;
  in.values[i] = v;
}

FFResult copyString(const GetStringStruct* rec, const char* text) {
  if (!rec || !rec->address || rec->maxToWrite == 0) return FF_FAIL;
  if (rec->parameterNumber < kParamCount) std::strncpy(rec->address, text, rec->maxToWrite);
  return FF_SUCCESS;
}

const char* groupOrName(const GetStringStruct* rec, bool group) {
  if (!rec || rec->parameterNumber >= kParamCount) return "";
  return group ? kParams[rec->parameterNumber].group : kParams[rec->parameterNumber].displayName;
}

bool glLoaded() {
  static const bool loaded = [] {
    glewExperimental = GL_TRUE;
    const GLenum e = glewInit();
    return e == GLEW_OK || (e == GLEW_ERROR_NO_GLX_DISPLAY && glCreateProgram);
  }();
  return loaded;
}

}  // namespace

extern "C" TARNFX_EXPORT FFMixed plugMain(std::uint32_t code, FFMixed input, void* handle) {
  auto* in = static_cast<Instance*>(handle);
  const std::uint32_t index = input.UIntValue;
  switch (code) {
    case FF_GET_INFO:
      return pointer(&kInfo);
    case FF_INITIALISE_V2:
      return result(FF_SUCCESS);
    case FF_DEINITIALISE:
      if (liveInstances > 0) deinitialisedUnderInstances = true;
      return result(FF_SUCCESS);
    case FF_GET_EXTENDED_INFO:
      return pointer(&kExtendedInfo);
    case FF_GET_PLUGIN_CAPS:
      return result(index == FF_CAP_SET_TIME || index == FF_CAP_MINIMUM_INPUT_FRAMES ||
                            index == FF_CAP_MAXIMUM_INPUT_FRAMES
                        ? 1u
                        : 0u);
    case FF_GET_NUM_PARAMETERS:
      return result(kParamCount);
    case FF_GET_PARAMETER_NAME:
      return index < kParamCount ? pointer(kParams[index].name) : result(FF_FAIL);
    case FF_GET_PARAMETER_TYPE:
      return result(index < kParamCount ? kParams[index].type : FF_FAIL);
    case FF_GET_PARAMETER_DEFAULT:
      if (index >= kParamCount) return result(FF_FAIL);
      return kParams[index].type == FF_TYPE_TEXT ? pointer(kDefaultCaption) : floatResult(kParams[index].defaultValue);
    case FF_GET_RANGE: {
      auto* range = static_cast<GetRangeStruct*>(input.PointerValue);
      if (!range || range->parameterNumber >= kParamCount) return result(FF_FAIL);
      range->min = kParams[range->parameterNumber].min;
      range->max = kParams[range->parameterNumber].max;
      return result(FF_SUCCESS);
    }
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME: {
      auto* rec = static_cast<const GetStringStruct*>(input.PointerValue);
      return result(copyString(rec, groupOrName(rec, code == FF_GET_PARAMETER_GROUP)));
    }
    case FF_GET_NUM_PARAMETER_ELEMENTS:
      return result(index < kParamCount && kParams[index].type == FF_TYPE_OPTION ? 3u : 1u);
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
      auto* el = static_cast<const GetParameterElementStruct*>(input.PointerValue);
      if (!el || el->ParameterNumber != 3 || el->ElementNumber >= 3) return pointer(nullptr);
      return code == FF_GET_PARAMETER_ELEMENT_NAME ? pointer(kShapes[el->ElementNumber])
                                                   : floatResult(static_cast<float>(el->ElementNumber));
    }
    case FF_INSTANTIATE_GL: {
      if (!glLoaded()) return pointer(reinterpret_cast<void*>(std::uintptr_t{FF_FAIL}));
      auto* created = new Instance();
      for (std::uint32_t i = 0; i < kParamCount; ++i) created->values[i] = kParams[i].defaultValue;
      makeObjects(*created);
      leaveAMess(*created);
      ++liveInstances;
      return pointer(created);
    }
    default:
      break;
  }
  if (!in) return result(FF_FAIL);
  switch (code) {
    case FF_DEINSTANTIATE_GL:
      deleteObjects(*in);
      delete in;
      --liveInstances;
      return result(FF_SUCCESS);
    case FF_PROCESS_OPENGL:
      return result(draw(*in, static_cast<const ProcessOpenGLStruct*>(input.PointerValue)));
    case FF_SET_PARAMETER:
      setParam(*in, static_cast<const SetParameterStruct*>(input.PointerValue));
      return result(FF_SUCCESS);
    case FF_GET_PARAMETER:
      return index < kParamCount ? floatResult(in->values[index]) : result(FF_FAIL);
    case FF_SET_TIME:
      if (input.PointerValue) in->time = *static_cast<const double*>(input.PointerValue);
      return result(FF_SUCCESS);
    case FF_SET_BEAT_INFO:
    case FF_RESIZE:
    case FF_CONNECT:
    case FF_DISCONNECT:
      return result(FF_SUCCESS);
    default:
      return result(FF_FAIL);
  }
}
