#pragma once
// The composite's screen tiles. The composite's cost grows with the pieces each pixel visits,
// so a small pass lists, per 16 x 16-pixel tile of the output, the pieces that can show in it
// (within their reach and the capsule of the piece pass's table) or whose contact shadow can
// touch it; the composite then visits only those (still in piece order) and runs only on
// tiles some piece touches, over the effect's picture drawn by a plain program.
#include "kit/lazy_program.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "kit/render_target.h"
#include "pass/draw_pass.h"
#include "pass/viewport.h"

namespace debris {

// What the lists are worked out from: the piece pass's table of the newest state (where each
// piece is, how far it reaches and where it can show), and the picture's aspect ratio.
struct TileListInputs {
  unsigned pieceTable = 0;
  float aspect = 1.0f;
};

class ScreenTiles {
 public:
  static constexpr int kTilePixels = 16;

  ScreenTiles();
  ScreenTiles(const ScreenTiles&) = delete;
  ScreenTiles& operator=(const ScreenTiles&) = delete;
  ~ScreenTiles() = default;  // no GL here: release() in Clean

  // Builds the list and plain programs and the tile draw's vertex array when they are unmade;
  // true when all are there.
  bool ready();
  // Drops the programs and leaves them failed, for the debris programs that stand or fall together.
  void abandon();
  void release();

  // Works out the lists for a viewport of w x h pixels. False when their table cannot be
  // made; the composite then visits every piece on every tile.
  bool list(int w, int h, const kit::Quad& quad, const TileListInputs& in);
  // Sets the composite's uniforms that read the lists; `listed`: list() succeeded.
  void setCompositeUniforms(kit::Program& composite, int w, int h, bool listed) const;
  // Draws into `fbo` with `viewport`: the effect's picture (the composite's "fxTex" input)
  // with `quad`, then `composite` (with its uniforms) reading `inputs` and the lists over the
  // tiles the lists name pieces for; every tile with `composite` alone when not `listed`.
  void draw(kit::Program& composite, const pass::Inputs& inputs, const kit::Quad& quad, unsigned fbo,
            const pass::Viewport& viewport, bool listed);

  // The lists, one RGBA32UI texel per tile, for tests.
  const kit::RenderTarget& table() const { return table_; }

 private:
  // The tiles of `program`: only those the lists name pieces for, or every one.
  void drawTiles(kit::Program& program, bool busyOnly, int w, int h);

  kit::LazyProgram listProgram_, plainProgram_;
  kit::RenderTarget table_;
  unsigned vertexArray_ = 0;  // the tile draw has no vertex attributes
};

}  // namespace debris
