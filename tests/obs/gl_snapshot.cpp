#include "gl_snapshot.h"

#include <GL/glew.h>

#include <sstream>

namespace obstest {

namespace {

template <typename T, std::size_t N>
void compare(std::ostringstream& out, const char* what, const std::array<T, N>& a, const std::array<T, N>& b) {
  if (a == b) return;
  out << what << ":";
  for (const T& v : a) out << " " << v;
  out << " ->";
  for (const T& v : b) out << " " << v;
  out << "; ";
}

void compare(std::ostringstream& out, const char* what, int a, int b) {
  if (a != b) out << what << ": " << a << " -> " << b << "; ";
}

int integer(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return v;
}

}  // namespace

GlSnapshot GlSnapshot::take() {
  GlSnapshot s;
  s.framebuffers = {integer(GL_DRAW_FRAMEBUFFER_BINDING), integer(GL_READ_FRAMEBUFFER_BINDING)};
  glGetIntegerv(GL_VIEWPORT, s.viewport.data());
  glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox.data());
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (int c = 0; c < 4; ++c) s.colourMask[c] = mask[c];
  s.blendFunction = {integer(GL_BLEND_SRC_RGB), integer(GL_BLEND_DST_RGB), integer(GL_BLEND_SRC_ALPHA),
                     integer(GL_BLEND_DST_ALPHA)};
  s.blendEquation = {integer(GL_BLEND_EQUATION_RGB), integer(GL_BLEND_EQUATION_ALPHA)};
  s.blend = glIsEnabled(GL_BLEND);
  s.scissor = glIsEnabled(GL_SCISSOR_TEST);
  s.srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
  s.cull = glIsEnabled(GL_CULL_FACE);
  s.cullMode = integer(GL_CULL_FACE_MODE);
  s.depth = glIsEnabled(GL_DEPTH_TEST);
  s.activeTexture = integer(GL_ACTIVE_TEXTURE);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour.data());
  return s;
}

std::string GlSnapshot::differences(const GlSnapshot& o) const {
  std::ostringstream out;
  compare(out, "framebuffers (draw, read)", framebuffers, o.framebuffers);
  compare(out, "viewport", viewport, o.viewport);
  compare(out, "scissor box", scissorBox, o.scissorBox);
  compare(out, "colour mask", colourMask, o.colourMask);
  compare(out, "blend function", blendFunction, o.blendFunction);
  compare(out, "blend equation", blendEquation, o.blendEquation);
  compare(out, "blend", blend, o.blend);
  compare(out, "scissor test", scissor, o.scissor);
  compare(out, "sRGB writes", srgb, o.srgb);
  compare(out, "cull face", cull, o.cull);
  compare(out, "cull face mode", cullMode, o.cullMode);
  compare(out, "depth test", depth, o.depth);
  compare(out, "active texture", activeTexture, o.activeTexture);
  compare(out, "clear colour", clearColour, o.clearColour);
  return out.str();
}

}  // namespace obstest
