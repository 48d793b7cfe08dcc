#pragma once
// An effect's point table: one RGBA32F texel per grid cell, written each frame by the
// effect's fxPoint in a pass of its own just before the main pass, and read by the main
// program through fxPointAt. Work that depends only on a cell (where its point lies, whether
// it is on) is then done once per cell instead of by every pixel that looks at the cell.
#include <string>

#include "fxbase/effect_pass_uniforms.h"
#include "fxbase/point_table_rules.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "kit/render_target.h"
#include "kit/standard_uniforms.h"
#include "pass/frame_context.h"

namespace fx {

// What an effect asks for (FXBase::EnablePointTable): the parameter that holds its grid
// pitch in pixels of a picture `referenceHeight` pixels high.
struct PointTableConfig {
  bool enabled = false;
  std::string cellParameter;
  float referenceHeight = 1080.0f;
};

class PointTable {
 public:
  void configure(const PointTableConfig& config) { config_ = config; }
  const PointTableConfig& config() const { return config_; }

  // The point program (the effect's text around its fxPoint), at initialisation.
  bool compile(const std::string& vertex, const std::string& fragment);

  // Writes this frame's table for a main pass that sees `uniforms` (its `resolution`
  // included), with the grid pitch `cell` (NaN when the effect has no such parameter).
  // Leaves its own framebuffer bound: the main pass binds its target next.
  void run(const pass::FrameContext& frame, const kit::Quad& quad, const FieldTextures& fields,
           const kit::StandardUniforms& uniforms, float cell);

  // When this frame's table is drawn: sets the main program's fxPointOrigin and adds the
  // table to the main pass's inputs as fxPointTable.
  void prepareMain(kit::Program& main, pass::Inputs& inputs) const;

  void release();

 private:
  PointTableConfig config_;
  kit::Program program_;
  kit::RenderTarget target_;
  PointTableLayout layout_;
  bool drawn_ = false;  // this frame's table is in the target
};

}  // namespace fx
