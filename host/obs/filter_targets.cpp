#include "host/obs/filter_targets.h"

#include <graphics/vec4.h>

#include "host/obs/obs_gl_state.h"

namespace obsfx {

namespace {

GLuint glName(gs_texture_t* texture) { return texture ? *static_cast<GLuint*>(gs_texture_get_obj(texture)) : 0; }

// Draws `texture` with its values as they are stored: no sRGB decoding on the way in, no
// encoding on the way out; flipped upside down with GS_FLIP_V.
void drawStoredValues(gs_texture_t* texture, std::uint32_t flip, std::uint32_t width, std::uint32_t height) {
  gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
  const bool srgb = gs_framebuffer_srgb_enabled();
  gs_enable_framebuffer_srgb(false);
  gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), texture);
  while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(texture, flip, width, height);
  gs_enable_framebuffer_srgb(srgb);
}

// Starts drawing into `target`, cleared, with blending off: every draw into it is a copy of a
// premultiplied picture. Pair with endCopy().
bool beginCopy(gs_texrender_t* target, std::uint32_t width, std::uint32_t height) {
  gs_texrender_reset(target);
  if (!gs_texrender_begin(target, width, height)) return false;
  vec4 clear;
  vec4_zero(&clear);
  gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
  gs_ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -100.0f, 100.0f);
  gs_blend_state_push();
  gs_enable_blending(false);
  return true;
}

void endCopy(gs_texrender_t* target) {
  gs_blend_state_pop();
  gs_texrender_end(target);
}

}  // namespace

bool FilterTargets::resize(std::uint32_t width, std::uint32_t height) {
  if (hasSize(width, height)) return true;
  releaseOutput();
  if (!capture_) capture_ = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
  if (!input_) input_ = gs_texrender_create(GS_RGBA_UNORM, GS_ZS_NONE);
  output_ = gs_texture_create(width, height, GS_RGBA_UNORM, 1, nullptr, GS_RENDER_TARGET);
  if (!capture_ || !input_ || !output_) return false;
  width_ = width;
  height_ = height;
  bool complete = false;
  {
    ObsGlState keep(0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glName(output_), 0);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    takeGlErrors();
  }
  if (!complete) releaseOutput();
  return complete;
}

bool FilterTargets::captureInput(obs_source_t* filter) {
  // Where OBS can, it draws the source straight into capture_ in process_filter_end.
  if (!obs_source_process_filter_begin(filter, GS_RGBA, OBS_ALLOW_DIRECT_RENDERING)) return false;
  if (!beginCopy(capture_, width_, height_)) return false;
  obs_source_process_filter_end(filter, obs_get_base_effect(OBS_EFFECT_DEFAULT), width_, height_);
  endCopy(capture_);
  // OBS keeps pictures with their top row first in texture memory; FFGL, as GL, counts rows
  // from the bottom. Copied upside down here, and back again in drawOutput(), the effect sees
  // the picture upright: its "up" (falling debris, text) is the viewer's.
  if (!beginCopy(input_, width_, height_)) return false;
  drawStoredValues(gs_texrender_get_texture(capture_), GS_FLIP_V, width_, height_);
  endCopy(input_);
  return true;
}

host::InputTexture FilterTargets::input() const {
  host::InputTexture t;
  t.name = glName(gs_texrender_get_texture(input_));
  t.width = t.hardwareWidth = static_cast<int>(width_);
  t.height = t.hardwareHeight = static_cast<int>(height_);
  return t;
}

void FilterTargets::drawOutput() const { drawStoredValues(output_, GS_FLIP_V, width_, height_); }

void FilterTargets::releaseOutput() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (output_) gs_texture_destroy(output_);
  fbo_ = 0;
  output_ = nullptr;
  width_ = height_ = 0;
}

void FilterTargets::release() {
  releaseOutput();
  if (capture_) gs_texrender_destroy(capture_);
  if (input_) gs_texrender_destroy(input_);
  capture_ = input_ = nullptr;
}

}  // namespace obsfx
