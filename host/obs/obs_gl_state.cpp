#include "host/obs/obs_gl_state.h"

#include <iterator>

namespace obsfx {

namespace {

GLint integer(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return v;
}

GLenum bindingQuery(GLenum target) {
  switch (target) {
    case GL_DRAW_FRAMEBUFFER:
      return GL_DRAW_FRAMEBUFFER_BINDING;
    case GL_READ_FRAMEBUFFER:
      return GL_READ_FRAMEBUFFER_BINDING;
    case GL_PIXEL_PACK_BUFFER:
      return GL_PIXEL_PACK_BUFFER_BINDING;
    case GL_PIXEL_UNPACK_BUFFER:
      return GL_PIXEL_UNPACK_BUFFER_BINDING;
    default:
      return GL_ARRAY_BUFFER_BINDING;
  }
}

KeptValue read(const KeptState& s, GLuint unit) {
  KeptValue v;
  switch (s.kind) {
    case KeptKind::Capability:
      v.i[0] = glIsEnabled(s.name);
      break;
    case KeptKind::Framebuffer:
    case KeptKind::Buffer:
      v.i[0] = integer(bindingQuery(s.name));
      break;
    case KeptKind::Viewport:
      glGetIntegerv(GL_VIEWPORT, v.i);
      break;
    case KeptKind::ColourMask: {
      GLboolean m[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
      glGetBooleanv(GL_COLOR_WRITEMASK, m);
      for (int c = 0; c < 4; ++c) v.i[c] = m[c];
      break;
    }
    case KeptKind::Program:
      v.i[0] = integer(GL_CURRENT_PROGRAM);
      break;
    case KeptKind::VertexArray:
      v.i[0] = integer(GL_VERTEX_ARRAY_BINDING);
      break;
    case KeptKind::Texture:
      glActiveTexture(GL_TEXTURE0 + unit);
      v.i[0] = integer(GL_TEXTURE_BINDING_2D);
      break;
    case KeptKind::Sampler:
      glActiveTexture(GL_TEXTURE0 + unit);
      v.i[0] = integer(GL_SAMPLER_BINDING);
      break;
    case KeptKind::ActiveTexture:
      v.i[0] = integer(GL_ACTIVE_TEXTURE);
      break;
    case KeptKind::ScissorBox:
      glGetIntegerv(GL_SCISSOR_BOX, v.i);
      break;
    case KeptKind::ClearColour:
      glGetFloatv(GL_COLOR_CLEAR_VALUE, v.f);
      break;
    case KeptKind::BlendFunction:
      v.i[0] = integer(GL_BLEND_SRC_RGB);
      v.i[1] = integer(GL_BLEND_DST_RGB);
      v.i[2] = integer(GL_BLEND_SRC_ALPHA);
      v.i[3] = integer(GL_BLEND_DST_ALPHA);
      break;
    case KeptKind::BlendEquation:
      v.i[0] = integer(GL_BLEND_EQUATION_RGB);
      v.i[1] = integer(GL_BLEND_EQUATION_ALPHA);
      break;
    case KeptKind::CullFaceMode:
      v.i[0] = integer(GL_CULL_FACE_MODE);
      break;
  }
  return v;
}

void write(const KeptState& s, GLuint unit, const KeptValue& v) {
  const auto name = static_cast<GLuint>(v.i[0]);
  const auto e = [&v](int k) { return static_cast<GLenum>(v.i[k]); };
  switch (s.kind) {
    case KeptKind::Capability:
      v.i[0] ? glEnable(s.name) : glDisable(s.name);
      return;
    case KeptKind::Framebuffer:
      glBindFramebuffer(s.name, name);
      return;
    case KeptKind::Buffer:
      glBindBuffer(s.name, name);
      return;
    case KeptKind::Viewport:
      glViewport(v.i[0], v.i[1], v.i[2], v.i[3]);
      return;
    case KeptKind::ColourMask:
      glColorMask(v.i[0] != 0, v.i[1] != 0, v.i[2] != 0, v.i[3] != 0);
      return;
    case KeptKind::Program:
      glUseProgram(name);
      return;
    case KeptKind::VertexArray:
      glBindVertexArray(name);
      return;
    case KeptKind::Texture:
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, name);
      return;
    case KeptKind::Sampler:
      glBindSampler(unit, name);
      return;
    case KeptKind::ActiveTexture:
      glActiveTexture(e(0));
      return;
    case KeptKind::ScissorBox:
      glScissor(v.i[0], v.i[1], v.i[2], v.i[3]);
      return;
    case KeptKind::ClearColour:
      glClearColor(v.f[0], v.f[1], v.f[2], v.f[3]);
      return;
    case KeptKind::BlendFunction:
      glBlendFuncSeparate(e(0), e(1), e(2), e(3));
      return;
    case KeptKind::BlendEquation:
      glBlendEquationSeparate(e(0), e(1));
      return;
    case KeptKind::CullFaceMode:
      glCullFace(e(0));
      return;
  }
}

// The effect's side of a row; false for the rows kept as OBS has them.
bool effectValue(const KeptState& s, GLuint hostFbo, GLsizei width, GLsizei height, KeptValue& v) {
  v = KeptValue();
  switch (s.kind) {
    case KeptKind::Framebuffer:
      v.i[0] = static_cast<GLint>(hostFbo);
      return true;
    case KeptKind::Viewport:
      v.i[2] = width;
      v.i[3] = height;
      return true;
    case KeptKind::ColourMask:
      for (GLint& c : v.i) c = GL_TRUE;
      return true;
    case KeptKind::ActiveTexture:
      v.i[0] = GL_TEXTURE0;
      return true;
    case KeptKind::Capability:
    case KeptKind::Program:
    case KeptKind::VertexArray:
    case KeptKind::Buffer:
    case KeptKind::Texture:
    case KeptKind::Sampler:
      return true;  // off, or nothing bound
    case KeptKind::ScissorBox:
    case KeptKind::ClearColour:
    case KeptKind::BlendFunction:
    case KeptKind::BlendEquation:
    case KeptKind::CullFaceMode:
      return false;
  }
  return false;
}

}  // namespace

ObsGlState::ObsGlState(GLuint hostFbo, GLsizei width, GLsizei height) {
  KeptValue* saved = saved_;
  for (const KeptState& s : kKeptStates) {
    for (GLuint unit = 0; unit < s.units; ++unit) *saved++ = read(s, unit);
  }
  // Set in reverse order, so that the active unit is chosen after the rows that switch units.
  for (auto s = std::rbegin(kKeptStates); s != std::rend(kKeptStates); ++s) {
    KeptValue ours;
    if (!effectValue(*s, hostFbo, width, height, ours)) continue;
    for (GLuint unit = 0; unit < s->units; ++unit) write(*s, unit, ours);
  }
}

ObsGlState::~ObsGlState() {
  const KeptValue* saved = saved_ + keptValueCount();
  for (auto s = std::rbegin(kKeptStates); s != std::rend(kKeptStates); ++s) {
    saved -= s->units;
    for (GLuint unit = 0; unit < s->units; ++unit) write(*s, unit, saved[unit]);
  }
}

GLenum takeGlErrors() {
  GLenum first = GL_NO_ERROR;
  // A lost context reports errors for ever: a bound on the loop.
  for (int i = 0; i < 32; ++i) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    if (first == GL_NO_ERROR) first = e;
  }
  return first;
}

}  // namespace obsfx
