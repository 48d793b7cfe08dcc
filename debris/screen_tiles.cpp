/*
 * ScreenTiles splits the viewport into square tiles of kTilePixels. A list pass writes each tile's
 * piece list into an RGBA32UI table, one texel per tile, and the composite is then drawn as a grid
 * of per-tile quads. ready must hold before list and draw. draw takes list's result to decide
 * whether the table is bound and whether the plain pass is laid underneath.
 */
#include "debris/screen_tiles.h"

#include "debris/program_texts.h"
#include "glsl_texts.h"
#include "kit/draw_validation.h"
#include "kit/gl.h"
#include "pass/draw_pass.h"
#include "pass/texture_units.h"

namespace debris {

namespace units = pass::units;

namespace {

// This is a ceiling division, so partial tiles at the edges still count: with 32-pixel tiles, 1920
// gives 60 and 1080 gives 34.
int tilesAcross(int pixels) { return (pixels + ScreenTiles::kTilePixels - 1) / ScreenTiles::kTilePixels; }

}  // namespace

ScreenTiles::ScreenTiles()
    : listProgram_(glsl::pass_quad_vertex, binsText()),
      plainProgram_(glsl::pass_quad_vertex, glsl::debris_plain_tiles) {}

bool ScreenTiles::ready() {
  // The vertex array is created once and kept across frames until release.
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
  // The table is remade only when the tile grid changes size or the table is missing. On failure
  // the frame draws without lists.
  if ((table_.width() != across || table_.height() != up || !table_.valid()) &&
      !table_.create(across, up, GL_RGBA32UI)) {
    return false;
  }
  kit::Program& p = listProgram_.program();
  p.use();
  p.setVec2("viewSize", static_cast<float>(w), static_cast<float>(h));
  p.setFloat("tileSize", static_cast<float>(kTilePixels));
  p.setFloat("aspect", in.aspect);
  pass::drawPass(p, quad, table_, {{units::kPieceTex, in.pieceTable}});
  return true;
}

void ScreenTiles::setCompositeUniforms(kit::Program& composite, int w, int h, bool listed) const {
  // Without lists, tileScale becomes (0, 0). With lists, 1920 x 1080 over 32-pixel tiles gives
  // (60, 33.75).
  const float scale = listed ? 1.0f / static_cast<float>(kTilePixels) : 0.0f;
  composite.setVec2("tileScale", static_cast<float>(w) * scale, static_cast<float>(h) * scale);
}

void ScreenTiles::drawTiles(kit::Program& program, bool busyOnly, int w, int h) {
  const int across = tilesAcross(w), up = tilesAcross(h);
  glUniform2i(program.location("tileCount"), across, up);
  program.setVec2("viewSize", static_cast<float>(w), static_cast<float>(h));
  program.setFloat("tileSize", static_cast<float>(kTilePixels));
  program.setInt("busyOnly", busyOnly ? 1 : 0);
  kit::validateBeforeDraw();
  // Six vertices per tile make two triangles each.
  glDrawArrays(GL_TRIANGLES, 0, 6 * across * up);
}

void ScreenTiles::draw(kit::Program& composite, const pass::Inputs& inputs, const kit::Quad& quad, unsigned fbo,
                       const pass::Viewport& viewport, bool listed) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  pass::setViewport(viewport);
  pass::Inputs withLists = inputs;
  // Texture 0 is bound at the tile unit when there is no table.
  withLists.add(units::kTileTex, listed ? table_.texture() : 0u);
  if (listed) {
    // The effect's picture everywhere in one quad (a quad per tile costs llvmpipe more in
    // triangle set-up than its pixels), the busy tiles drawn over it.
    kit::Program& plain = plainProgram_.program();
    plain.use();
    pass::bindInputs(plain, withLists);
    quad.draw();
    // The plain pass changed the current program, and drawTiles' glUniform2i writes to whichever
    // program is current, so the composite has to be current again.
    composite.use();
  }
  glBindVertexArray(vertexArray_);
  pass::bindInputs(composite, withLists);
  // busyOnly follows listed: with lists only the busy tiles draw over the plain picture, and
  // without them every tile draws.
  drawTiles(composite, listed, viewport.width, viewport.height);
  pass::unbindInputs(withLists);
  glBindVertexArray(0);
}

}  // namespace debris
