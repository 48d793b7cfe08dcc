#include "host/host_gl.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "kit/gl_state.h"

namespace host {

Image Image::filled(int w, int h, float r, float g, float b, float a) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = r;
    img.rgba[i + 1] = g;
    img.rgba[i + 2] = b;
    img.rgba[i + 3] = a;
  }
  return img;
}

namespace {
std::vector<unsigned char> toBytes(const Image& img) {
  std::vector<unsigned char> bytes(img.rgba.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const float v = std::clamp(img.rgba[i], 0.0f, 1.0f);
    bytes[i] = static_cast<unsigned char>(std::lround(v * 255.0f));
  }
  return bytes;
}
}  // namespace

InputTexture InputTexture::create(const Image& visible, int hardwareW, int hardwareH) {
  InputTexture t;
  t.width = visible.width;
  t.height = visible.height;
  t.hardwareWidth = std::max(hardwareW, visible.width);
  t.hardwareHeight = std::max(hardwareH, visible.height);
  GLint prev = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev);
  glGenTextures(1, &t.name);
  glBindTexture(GL_TEXTURE_2D, t.name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.hardwareWidth, t.hardwareHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (t.hardwareWidth != t.width || t.hardwareHeight != t.height) {
    // The unused part of the allocation holds something a careless sampler would show.
    std::vector<unsigned char> junk(static_cast<std::size_t>(t.hardwareWidth) * t.hardwareHeight * 4, 0);
    for (std::size_t i = 0; i < junk.size(); i += 4) {
      junk[i] = 255;
      junk[i + 1] = 0;
      junk[i + 2] = 255;
      junk[i + 3] = 255;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.hardwareWidth, t.hardwareHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                    junk.data());
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(prev));
  t.update(visible);
  return t;
}

void InputTexture::update(const Image& visible) {
  if (!name || visible.width != width || visible.height != height) return;
  GLint prev = 0, align = 4;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, name);
  const std::vector<unsigned char> bytes = toBytes(visible);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(prev));
  glPixelStorei(GL_UNPACK_ALIGNMENT, align);
}

void InputTexture::release() {
  if (name) glDeleteTextures(1, &name);
  name = 0;
}

HostFramebuffer HostFramebuffer::create(int w, int h, std::uint32_t internalFormat) {
  HostFramebuffer fb;
  fb.width = w;
  fb.height = h;
  GLint prevTex = 0, prevFbo = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &prevTex);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
  glGenTextures(1, &fb.texture);
  glBindTexture(GL_TEXTURE_2D, fb.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), w, h, 0, GL_RGBA,
               internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &fb.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fb.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fb.texture, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(prevTex));
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevFbo));
  return fb;
}

void HostFramebuffer::bindAndClear(float r, float g, float b, float a) const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
}

Image HostFramebuffer::read() const { return readPixels(fbo, 0, 0, width, height); }

Image readPixels(std::uint32_t fbo, int x, int y, int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  GLint prevRead = 0, packAlign = 4;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlign);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadPixels(x, y, w, h, GL_RGBA, GL_FLOAT, img.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead));
  glPixelStorei(GL_PACK_ALIGNMENT, packAlign);
  return img;
}

void HostFramebuffer::release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (texture) glDeleteTextures(1, &texture);
  fbo = 0;
  texture = 0;
}

std::string checkStateContract(std::uint32_t hostFbo, int vx, int vy, int vw, int vh) {
  std::ostringstream out;
  // Reading the per-unit states switches units: the active one is put back after.
  GLint active = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  for (const kit::HostState& row : kit::kHostStates) {
    // The guard's own table: GL's initial values, and the host's framebuffer bound.
    const GLint wanted = row.entry == kit::OnEntry::SetFrame ? static_cast<GLint>(hostFbo) : row.initial;
    for (GLuint i = 0; i < row.count; ++i) {
      const GLint actual = kit::readHostState(row, i);
      if (actual == wanted) continue;
      out << "state 0x" << std::hex << row.query << std::dec;
      if (row.count > 1) out << " [" << i << "]";
      out << " is " << actual << " (expected " << wanted << "); ";
    }
  }
  glActiveTexture(static_cast<GLenum>(active));
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  if (vp[0] != vx || vp[1] != vy || vp[2] != vw || vp[3] != vh) {
    out << "viewport is " << vp[0] << "," << vp[1] << "," << vp[2] << "," << vp[3] << "; ";
  }
  return out.str();
}

}  // namespace host
