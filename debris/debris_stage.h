#pragma once
// The debris stage of the pipeline: 96 pieces simulated on the GPU (four state stages in
// ping-pong pairs), a piece atlas, a table of what the composite needs of each piece, and the
// composite that writes a debris frame's final picture (a program per material). Programs and
// targets are made lazily on the first frame that wants debris.
#include <array>
#include <cstdint>
#include <vector>

#include "debris/debris_frame.h"
#include "debris/materials.h"
#include "debris/screen_tiles.h"
#include "kit/lazy_program.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "kit/render_target.h"
#include "pass/frame_context.h"
#include "pass/target_pool.h"

namespace debris {

// What one debris frame reads from the fields, and the effect's material row for "Auto".
struct DebrisInputs {
  unsigned maskTexture = 0;    // newest mask history target
  unsigned physTexture = 0;    // newest physics target
  unsigned motionTexture = 0;  // newest motion target, or the mask in its place
  bool useMotion = false;
  int autoRow = 0;
};

class DebrisStage {
 public:
  DebrisStage();
  DebrisStage(const DebrisStage&) = delete;
  DebrisStage& operator=(const DebrisStage&) = delete;
  ~DebrisStage() = default;  // no GL here: release() in Clean

  // Makes sure programs, the source target of the render size and the piece targets exist.
  // False keeps the frame an ordinary one.
  bool ensure(int width, int height);
  // Where the main pass draws on a debris frame (null before ensure succeeded).
  const kit::RenderTarget* sourceTarget() const { return source_.target(); }
  // Simulation, atlas, flip, then the composite into the host's framebuffer. `inertia`: the
  // `Inertia` parameter.
  void step(const pass::FrameContext& frame, const kit::Quad& quad, const DebrisInputs& in, const Settings& settings,
            float inertia);
  // Drops programs and targets; the pieces' clock, frame counter and side survive.
  void release();

  // Read-only views for diagnostics and tests.
  int currentSide() const { return cur_; }
  unsigned stateTexture(int stage) const { return state_[cur_][stage].texture(); }
  unsigned stateFramebuffer(int stage) const { return state_[cur_][stage].framebuffer(); }
  unsigned atlasTexture() const { return atlas_[cur_].texture(); }
  float time() const { return ptime_; }
  std::uint32_t frameCount() const { return frames_; }
  bool targetsExist() const { return state_[0][0].valid(); }

 private:
  bool programsReady();
  bool createTargets();
  void releaseTargets();
  void runSimulation(const kit::Quad& quad, const DebrisInputs& in, const Settings& settings, float inertia, int row,
                     float aspect, float dt);
  void runAtlas(const kit::Quad& quad, float aspect);
  void runPieceTable(const kit::Quad& quad, int row, float aspect, float lastDt);
  void runComposite(const pass::FrameContext& frame, const kit::Quad& quad, int row, float aspect);

  kit::LazyProgram simulation_, atlasProgram_, pieceProgram_;
  // A composite per material row, all built with the other debris programs, so that a change
  // of material costs no build.
  std::vector<kit::LazyProgram> composites_;
  ScreenTiles tiles_;
  pass::PoolHolder source_;
  std::array<std::array<kit::RenderTarget, 4>, 2> state_;  // [side][state stage]
  std::array<kit::RenderTarget, 2> atlas_;                  // [side]
  kit::RenderTarget pieceTable_;                            // of the newest state
  int cur_ = 0;
  int width_ = 0, height_ = 0;
  float ptime_ = 0.0f;
  std::uint32_t frames_ = 0;
};

}  // namespace debris
