#include "kit/gl_state.h"

#include <iterator>

namespace kit {

namespace {

GLint colourMaskBits(GLenum query, GLuint buffer) {
  GLboolean m[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  glGetBooleani_v(query, buffer, m);
  return (m[0] ? 1 : 0) | (m[1] ? 2 : 0) | (m[2] ? 4 : 0) | (m[3] ? 8 : 0);
}

GLint integer(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return v;
}

GLint unitInteger(GLuint unit, GLenum what) {
  glActiveTexture(GL_TEXTURE0 + unit);
  return integer(what);
}

}  // namespace

GLint readHostState(const HostState& s, GLuint index) {
  switch (s.kind) {
    case HostStateKind::Capability:
      return glIsEnabled(s.query);
    case HostStateKind::DrawBufferCapability:
      return glIsEnabledi(s.query, index);
    case HostStateKind::ColourMask:
      return colourMaskBits(s.query, index);
    case HostStateKind::PolygonMode: {
      GLint modes[2] = {GL_FILL, GL_FILL};  // front and back; core contexts keep them equal
      glGetIntegerv(s.query, modes);
      return modes[0];
    }
    case HostStateKind::SamplerBinding:
    case HostStateKind::TextureBinding:
      return unitInteger(index, s.query);
    case HostStateKind::BufferBinding:
    case HostStateKind::FramebufferBinding:
    case HostStateKind::ActiveTexture:
    case HostStateKind::Program:
    case HostStateKind::VertexArray:
      return integer(s.query);
  }
  return 0;
}

namespace {

void write(const HostState& s, GLuint index, GLint value) {
  const auto name = static_cast<GLuint>(value);
  switch (s.kind) {
    case HostStateKind::Capability:
      value ? glEnable(s.query) : glDisable(s.query);
      return;
    case HostStateKind::DrawBufferCapability:
      value ? glEnablei(s.query, index) : glDisablei(s.query, index);
      return;
    case HostStateKind::ColourMask:
      glColorMaski(index, (value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
      return;
    case HostStateKind::PolygonMode:
      glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(value));
      return;
    case HostStateKind::BufferBinding:
      glBindBuffer(s.target, name);
      return;
    case HostStateKind::FramebufferBinding:
      glBindFramebuffer(s.target, name);
      return;
    case HostStateKind::SamplerBinding:
      glBindSampler(index, name);
      return;
    case HostStateKind::TextureBinding:
      glActiveTexture(GL_TEXTURE0 + index);
      glBindTexture(GL_TEXTURE_2D, name);
      return;
    case HostStateKind::ActiveTexture:
      glActiveTexture(static_cast<GLenum>(value));
      return;
    case HostStateKind::Program:
      // A host may delete its program while it is current. It stays in use until ours
      // replaces it and is gone after that: its name can no longer be bound, and the
      // nearest state to the host's is no program at all.
      glUseProgram(name != 0 && !glIsProgram(name) ? 0 : name);
      return;
    case HostStateKind::VertexArray:
      glBindVertexArray(name);
      return;
  }
}

}  // namespace

HostStateGuard::HostStateGuard(bool frame, GLuint hostFbo) {
  GLint* saved = saved_;
  for (const HostState& s : kHostStates) {
    const bool set = s.entry == OnEntry::Set || (s.entry == OnEntry::SetFrame && frame);
    const GLint ours = s.entry == OnEntry::SetFrame ? static_cast<GLint>(hostFbo) : s.initial;
    for (GLuint i = 0; i < s.count; ++i, ++saved) {
      *saved = readHostState(s, i);
      if (set && *saved != ours) write(s, i, ours);
    }
  }
}

HostStateGuard::~HostStateGuard() {
  const GLint* saved = saved_ + hostStateValueCount();
  for (auto s = std::rbegin(kHostStates); s != std::rend(kHostStates); ++s) {
    saved -= s->count;
    for (GLuint i = 0; i < s->count; ++i) {
      if (s->entry != OnEntry::Set || saved[i] != s->initial) write(*s, i, saved[i]);
    }
  }
}

}  // namespace kit
