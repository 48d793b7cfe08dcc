#include "debris/screen_tiles.h"

#include "glsl_texts.h"
#include "kit/draw_validation.h"
#include "kit/gl.h"
#include "pass/draw_pass.h"

namespace debris {

namespace {

int tilesAcross(int pixels) { return (pixels + ScreenTiles::kTilePixels - 1) / ScreenTiles::kTilePixels; }

}  // namespace

ScreenTiles::ScreenTiles()
    : listProgram_(glsl::pass_quad_vertex, glsl::debris_bins),
      plainProgram_(glsl::pass_quad_vertex, glsl::debris_plain_tiles) {}

bool ScreenTiles::ready() {
  if (!vertexArray_) glGenVertexArrays(1, &vertexArray_);
  return vertexArray_ != 0 && listProgram_.ready() && plainProgram_.ready();
}

void ScreenTiles::abandon() {
  listProgram_.abandon();
  plainProgram_.abandon();
}

void ScreenTiles::release() {
  listProgram_.release();
  plainProgram_.release();
  table_.release();
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  vertexArray_ = 0;
}

bool ScreenTiles::list(int w, int h, const kit::Quad& quad, const TileListInputs& in) {
  const int across = tilesAcross(w), up = tilesAcross(h);
  if ((table_.width() != across || table_.height() != up || !table_.valid()) &&
      !table_.create(across, up, GL_RGBA32UI)) {
    return false;
  }
  kit::Program& p = listProgram_.program();
  p.use();
  p.setInt("pieceTex", 0);
  p.setVec2("viewSize", static_cast<float>(w), static_cast<float>(h));
  p.setFloat("tileSize", static_cast<float>(kTilePixels));
  p.setFloat("aspect", in.aspect);
  pass::drawPass(quad, table_, {{0, in.pieceTable}});
  return true;
}

void ScreenTiles::setCompositeUniforms(kit::Program& composite, int w, int h, bool listed) const {
  composite.setInt("tileTex", static_cast<int>(kTileListUnit));
  const float scale = listed ? 1.0f / static_cast<float>(kTilePixels) : 0.0f;
  composite.setVec2("tileScale", static_cast<float>(w) * scale, static_cast<float>(h) * scale);
}

void ScreenTiles::drawTiles(kit::Program& program, bool busyOnly, int w, int h) {
  program.setInt("tileTex", static_cast<int>(kTileListUnit));
  const int across = tilesAcross(w), up = tilesAcross(h);
  glUniform2i(program.location("tileCount"), across, up);
  program.setVec2("viewSize", static_cast<float>(w), static_cast<float>(h));
  program.setFloat("tileSize", static_cast<float>(kTilePixels));
  program.setInt("busyOnly", busyOnly ? 1 : 0);
  kit::validateBeforeDraw();
  glDrawArrays(GL_TRIANGLES, 0, 6 * across * up);
}

void ScreenTiles::draw(kit::Program& composite, const kit::Quad& quad, unsigned fbo, const int viewport[4],
                       bool listed) {
  const int w = viewport[2], h = viewport[3];
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(viewport[0], viewport[1], w, h);
  if (listed) {
    // The effect's picture everywhere in one quad (a quad per tile costs llvmpipe more in
    // triangle set-up than its pixels), the busy tiles drawn over it.
    kit::Program& plain = plainProgram_.program();
    plain.use();
    plain.setInt("fxTex", 0);
    quad.draw();
    composite.use();
  }
  glBindVertexArray(vertexArray_);
  const std::initializer_list<pass::TextureUnit> lists = {{kTileListUnit, listed ? table_.texture() : 0u}};
  pass::bindTextures(lists);
  drawTiles(composite, listed, w, h);
  pass::unbindTextures(lists);
  glBindVertexArray(0);
}

}  // namespace debris
