#pragma once
// One full-screen pass: target, viewport, textures, draw, units unbound again. The caller
// binds the program and sets its uniforms first.
#include <initializer_list>

#include "kit/quad.h"
#include "kit/render_target.h"

namespace pass {

struct TextureUnit {
  unsigned unit;
  unsigned texture;
};

// Draws into `target` (viewport = the whole target).
void drawPass(const kit::Quad& quad, const kit::RenderTarget& target, std::initializer_list<TextureUnit> textures);
// Draws into framebuffer `fbo` with the given viewport.
void drawPass(const kit::Quad& quad, unsigned fbo, int x, int y, int w, int h,
              std::initializer_list<TextureUnit> textures);

// Binds textures to their units; unbindTextures puts 0 back and leaves unit 0 active.
void bindTextures(std::initializer_list<TextureUnit> textures);
void unbindTextures(std::initializer_list<TextureUnit> textures);

}  // namespace pass
