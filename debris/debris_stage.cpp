/*
 * DebrisStage owns every debris program and target and runs one debris frame. ensure must succeed
 * before step: it checks that all programs built, acquires the source target at the render size
 * and makes the fixed-size piece targets once. step runs the simulation and the atlas into side
 * cur_ ^ 1, flips cur_, then fills the piece table and draws the tiled composite from the
 * now-current side. cur_ picks which half of each ping-pong pair holds the newest data, and
 * release drops only GL objects.
 */
#include "debris/debris_stage.h"

#include "debris/program_texts.h"
#include "debris/debris_frame.h"
#include "debris/materials.h"
#include "glsl_texts.h"
#include "kit/gl.h"
#include "pass/draw_pass.h"
#include "pass/texture_units.h"

namespace debris {

namespace units = pass::units;

DebrisStage::DebrisStage()
    : simulation_(glsl::pass_quad_vertex, simulationText()),
      atlasProgram_(glsl::pass_quad_vertex, atlasText()),
      pieceProgram_(glsl::pass_quad_vertex, pieceTableText()) {
  // The composite draws one quad per screen tile.
  composites_.reserve(kMaterialRowCount);
  // The index in composites_ equals the material row, which runComposite relies on when it picks a
  // program by row.
  for (int row = 0; row < kMaterialRowCount; ++row) {
    composites_.emplace_back(glsl::debris_tile_vertex, compositeTextForRow(row));
  }
}

bool DebrisStage::ensure(int width, int height) {
  // Empty or negative sizes are turned away before any GL work.
  if (width <= 0 || height <= 0) return false;
  if (!programsReady()) return false;
  if (!source_.acquire(width, height)) return false;
  // The piece targets have fixed sizes: a new render size only changes the aspect, and the
  // pieces carry on.
  if (!targetsExist() && !createTargets()) return false;
  // These are stored only after every step succeeded, and step derives its aspect from them: 1920
  // x 1080 gives 1.7778.
  width_ = width;
  height_ = height;
  return true;
}

bool DebrisStage::programsReady() {
  // The && short-circuits, so once one check is false, the later ready() calls in this line and in
  // the loop are not made.
  bool ready = simulation_.ready() && atlasProgram_.ready() && pieceProgram_.ready() && tiles_.ready();
  for (auto& c : composites_) ready = ready && c.ready();
  if (ready) return true;
  // They stand or fall together, and a failed build is not retried before release.
  simulation_.abandon();
  pieceProgram_.abandon();
  for (auto& c : composites_) c.abandon();
  atlasProgram_.abandon();
  tiles_.abandon();
  return false;
}

bool DebrisStage::createTargets() {
  // Each side holds four 96 x 1 RGBA32F state targets and a 384 x 256 RGBA8 atlas. There is one
  // piece table of 96 x 6, because it is rewritten every frame from the current side.
  for (int side = 0; side < 2; ++side) {
    for (kit::RenderTarget& t : state_[side]) {
      if (!t.create(kDebrisStateWidth, kDebrisStateHeight, GL_RGBA32F)) {
        // Nothing half-made is kept: the next frame starts the whole set again.
        releaseTargets();
        return false;
      }
    }
    if (!atlas_[side].create(kDebrisAtlasWidth, kDebrisAtlasHeight, GL_RGBA8)) {
      releaseTargets();
      return false;
    }
  }
  if (!pieceTable_.create(kDebrisPieces, kPieceTableRows, GL_RGBA32F)) {
    releaseTargets();
    return false;
  }
  // Life 0 everywhere: every piece starts free.
  for (auto& side : state_)
    for (kit::RenderTarget& t : side) t.clear(0.0f, 0.0f, 0.0f, 0.0f);
  // The atlases are cleared too, so the first runAtlas, which reads atlas_[cur_] as the previous
  // atlas, starts from zeros.
  for (kit::RenderTarget& t : atlas_) t.clear(0.0f, 0.0f, 0.0f, 0.0f);
  return true;
}

// This is also createTargets' rollback; targetsExist looks only at state_[0][0].
void DebrisStage::releaseTargets() {
  for (auto& side : state_)
    for (kit::RenderTarget& t : side) t.release();
  for (kit::RenderTarget& t : atlas_) t.release();
  pieceTable_.release();
}

void DebrisStage::release() {
  simulation_.release();
  pieceProgram_.release();
  for (auto& c : composites_) c.release();
  atlasProgram_.release();
  tiles_.release();
  releaseTargets();
  source_.release();
  // With width_ and height_ at 0, debrisAspect falls back to 16:9 until the next ensure succeeds.
  width_ = 0;
  height_ = 0;
}

void DebrisStage::step(const pass::FrameContext& frame, const kit::Quad& quad, const DebrisInputs& in,
                       const Settings& settings, float inertia) {
  // The aspect comes from the size stored by the last successful ensure, not from the viewport.
  const float aspect = debrisAspect(width_, height_);
  const float dt = frame.step;
  // The clock moves before any pass, so the piece table and the composite see this frame's ptime_.
  ptime_ = advanceDebrisTime(ptime_, dt);
  // frames_ is counted up before the seed is taken, so the first step seeds with counter 1: 1 x
  // 0.61803 + 1 = 1.61803.
  ++frames_;
  // The pipeline steps only on frames with a material, so "None" does not reach here.
  const int row = materialRowFor(settings.material, in.autoRow).value_or(0);
  runSimulation(quad, in, settings, inertia, row, aspect, dt);
  runAtlas(quad, aspect);
  // The simulation and the atlas have just written side cur_ ^ 1. After the flip, cur_ names that
  // side, so the piece table and the composite read the new state and atlas. The old side becomes
  // the next frame's source.
  cur_ ^= 1;
  // lastDt gets frame.step, the same value that was passed as dt.
  runPieceTable(quad, row, aspect, frame.step);
  runComposite(frame, quad, row, aspect);
}

void DebrisStage::runSimulation(const kit::Quad& quad, const DebrisInputs& in, const Settings& settings,
                                float inertia, int row, float aspect, float dt) {
  // row indexes the table unchecked; the value from materialRowFor stays inside 0..9.
  const MaterialRow& m = kMaterialRows[row];
  kit::Program& p = simulation_.program();
  p.use();
  p.setFloat("useMotion", in.useMotion ? 1.0f : 0.0f);
  for (const MaterialFloatUniform& u : kSimulationMaterialFloats) p.setFloat(u.name, m.*(u.member));
  // The row's mCollide is scaled by the parameter: Collide 0.5 gives 0.5 for Solid's 1.0, and 0
  // for Light's 0.0 at any setting.
  p.setFloat("mCollide", settings.collide * m.mCollide);
  p.setFloat("mFloor", settings.ground);
  p.setFloat("dt", dt);
  p.setFloat("amount", settings.amount);
  p.setFloat("inertia", inertia);
  p.setFloat("seed", debrisSeed(frames_));
  p.setFloat("aspect", aspect);
  // The run reads side cur_ (the last frame's state) and writes side cur_ ^ 1, so no target is
  // both read and drawn into.
  const auto& from = state_[cur_];
  const auto& to = state_[cur_ ^ 1];
  const pass::Inputs inputs = {{units::kFxTex, source_.target()->texture()},
                               {units::kS0Tex, from[0].texture()},
                               {units::kS1Tex, from[1].texture()},
                               {units::kS2Tex, from[2].texture()},
                               {units::kS3Tex, from[3].texture()},
                               {units::kPhysTex, in.physTexture},
                               {units::kFieldTex, in.maskTexture},
                               {units::kMotionTex, in.motionTexture}};
  pass::bindInputs(p, inputs);
  for (int s = 0; s < kDebrisStateStages; ++s) {
    // Every run computes the same new state; `stage` picks the quarter it keeps.
    p.setFloat("stage", static_cast<float>(s));
    pass::drawInto(quad, to[s]);
  }
  // Inputs are unbound only after all four draws, which share one binding.
  pass::unbindInputs(inputs);
}

void DebrisStage::runAtlas(const kit::Quad& quad, float aspect) {
  kit::Program& p = atlasProgram_.program();
  p.use();
  p.setFloat("aspect", aspect);
  // fresh is the state runSimulation has just written. The atlas reads stages 0 and 2 of it, plus
  // the previous atlas atlas_[cur_], and writes atlas_[cur_ ^ 1].
  const auto& fresh = state_[cur_ ^ 1];
  pass::drawPass(p, quad, atlas_[cur_ ^ 1],
                 {{units::kFxTex, source_.target()->texture()},
                  {units::kPrevAtlas, atlas_[cur_].texture()},
                  {units::kS0Tex, fresh[0].texture()},
                  {units::kS2Tex, fresh[2].texture()}});
}

void DebrisStage::runPieceTable(const kit::Quad& quad, int row, float aspect, float lastDt) {
  const MaterialRow& m = kMaterialRows[row];
  // This runs after the flip, so now is the freshly simulated state.
  const auto& now = state_[cur_];
  kit::Program& p = pieceProgram_.program();
  p.use();
  p.setFloat("lastDt", lastDt);
  p.setFloat("aspect", aspect);
  p.setFloat("ptime", ptime_);
  // The piece program takes the material's values as uniforms, unlike the per-row composites.
  // mShape is sent as the enum's integer, for example 3 for Shape::Drop.
  for (const MaterialFloatUniform& u : kCompositeMaterialFloats) p.setFloat(u.name, m.*(u.member));
  p.setInt("mShape", static_cast<int>(m.mShape));
  pass::drawPass(p, quad, pieceTable_,
                 {{units::kS0Tex, now[0].texture()},
                  {units::kS1Tex, now[1].texture()},
                  {units::kS2Tex, now[2].texture()},
                  {units::kS3Tex, now[3].texture()}});
}

void DebrisStage::runComposite(const pass::FrameContext& frame, const kit::Quad& quad, int row, float aspect) {
  // The tile grid and the composite use the host viewport, not the stored render size.
  const int w = frame.viewport.width, h = frame.viewport.height;
  TileListInputs lists;
  lists.pieceTable = pieceTable_.texture();
  lists.aspect = aspect;
  // When the tile table cannot be made, listed is false. setCompositeUniforms then sends a
  // tileScale of 0, and draw skips the plain pass and draws every tile.
  const bool listed = tiles_.list(w, h, quad, lists);

  // The material's values are constants of its program, the pieces come from their table.
  kit::Program& p = composites_[static_cast<std::size_t>(row)].program();
  p.use();
  p.setFloat("lastDt", frame.step);
  p.setFloat("aspect", aspect);
  p.setFloat("ptime", ptime_);
  tiles_.setCompositeUniforms(p, w, h, listed);
  tiles_.draw(p,
              {{units::kFxTex, source_.target()->texture()},
               {units::kAtlasTex, atlas_[cur_].texture()},
               {units::kPieceTex, pieceTable_.texture()}},
              quad, frame.hostFbo, frame.viewport, listed);
}

}  // namespace debris
