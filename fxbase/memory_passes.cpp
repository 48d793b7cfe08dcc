/*
 * Runs the optional memory passes and hands their results to the main pass. configure stores the
 * three configs, and the compile calls build only the programs the enabled features use. On each
 * frame, runHistory, runPre and runState draw into their own targets, which the ensure steps
 * create or resize on demand, and prepareMain then binds whichever exist. A failed allocation
 * leaves a zero size, which the exists checks and the run steps treat as off. release frees
 * everything and forgets the schedule and clock.
 */
#include "fxbase/memory_passes.h"

#include <iterator>

#include "fxbase/effect_pass_uniforms.h"
#include "glsl_texts.h"
#include "kit/gl.h"
#include "pass/draw_pass.h"
#include "pass/texture_units.h"

namespace fx {

namespace {

namespace units = pass::units;
// The echo loops index both echoes_ and kEcho up to kEchoSlots, so every ring slot needs a sampler
// unit.
static_assert(std::size(units::kEcho) == kEchoSlots, "one echo sampler per ring slot");

// The texel size is one over each dimension; for example, 640 by 360 gives 1/640 and 1/360.
void setTexel(kit::Program& program, const char* uniform, const pass::PixelSize& size) {
  program.setVec2(uniform, 1.0f / static_cast<float>(size.width), 1.0f / static_cast<float>(size.height));
}

}  // namespace

void MemoryPasses::configure(const HistoryConfig& history, const PreConfig& pre, const StateConfig& state) {
  history_ = history;
  pre_ = pre;
  state_ = state;
}

bool MemoryPasses::compileInputCopy(const std::string& passVertex) {
  return inputCopy_.compile(passVertex, glsl::fxbase_input_copy);
}

bool MemoryPasses::compilePre(const std::string& vertex, const std::string& fragment) {
  return preProgram_.compile(vertex, fragment);
}

bool MemoryPasses::compileState(const std::string& vertex, const std::string& fragment) {
  return stateProgram_.compile(vertex, fragment);
}

// ---- echo history ----------------------------------------------------------------------

bool MemoryPasses::ensureEchoRing(const pass::PixelSize& size, int slots) {
  // Only the first `slots` targets must be valid; the remaining ring slots are not checked.
  bool complete = true;
  for (int i = 0; i < slots; ++i) complete = complete && echoes_[i].valid();
  // Returns false when nothing changed, so the schedule keeps its earlier captures.
  if (size == echoSize_ && complete) return false;
  // Every slot is released before any is created, so a resize never leaves slots of mixed sizes.
  for (kit::RenderTarget& slot : echoes_) slot.release();
  bool created = true;
  // Creation stops at the first slot that fails.
  for (int i = 0; i < slots && created; ++i) created = echoes_[i].create(size.width, size.height, GL_RGBA8);
  if (created) {
    echoSize_ = size;
  } else {
    // On failure the whole ring is dropped and its size zeroed, so echoRingExists reads false, yet
    // the call still reports a reset.
    for (kit::RenderTarget& slot : echoes_) slot.release();
    echoSize_ = pass::PixelSize{};
  }
  return true;
}

void MemoryPasses::runHistory(const pass::FrameContext& frame, const kit::Quad& quad, std::optional<float> delay) {
  const int slots = echoSlotCount(history_.count);
  // echoSlotCount turns the configured count into the number of slots in use; zero means history
  // is off.
  if (slots == 0) return;
  const bool reallocated =
      ensureEchoRing(cappedMemorySize(frame.viewport.width, frame.viewport.height, history_.scale), slots);
  const EchoCapture capture =
      echoSchedule_.plan(frame.hostTime, captureInterval(delay, history_.interval), slots, reallocated,
                         echoRingExists() && inputCopy_.valid());
  if (capture.count == 0) return;
  inputCopy_.use();
  inputCopy_.setVec2("maxUV", frame.maxU, frame.maxV);
  // Captures fill a run of consecutive slots starting at capture.first; for example, first 2 and
  // count 1 draw slot 2 only.
  for (int i = capture.first; i < capture.first + capture.count; ++i) {
    pass::drawPass(inputCopy_, quad, echoes_[i], {{units::kInput, frame.input}});
  }
  // Puts the host's framebuffer and saved viewport back after drawing into the echo slots.
  pass::bindOutput(frame);
}

// ---- pre pass --------------------------------------------------------------------------

bool MemoryPasses::ensurePreTarget(const pass::PixelSize& size) {
  // An existing target already at the requested size is kept.
  if (size == preSize_ && preTarget_.valid()) return true;
  // A fixed size is the effect asking for exact values (lookup tables, data), so full floats.
  const unsigned format = pre_.fixedW > 0 ? GL_RGBA32F : GL_RGBA16F;
  if (preTarget_.create(size.width, size.height, format)) {
    preSize_ = size;
    return true;
  }
  // A failed create leaves no target and a zero size, so preTargetExists reads false and the pre
  // texture is not bound.
  preTarget_.release();
  preSize_ = pass::PixelSize{};
  return false;
}

void MemoryPasses::runPre(const pass::FrameContext& frame, const kit::Quad& quad, const FieldTextures& fields,
                          const kit::StandardUniforms& uniforms) {
  if (!pre_.enabled || !preProgram_.valid()) return;
  // The pre pass is skipped on any frame whose target cannot be made.
  if (!ensurePreTarget(preSize(frame.render.width, frame.render.height, pre_))) return;
  preProgram_.use();
  // The size passed is the render size; the pre target's own texel size goes separately in
  // preTexel.
  sendEffectPassUniforms(preProgram_, frame, uniforms, static_cast<float>(frame.render.width),
                         static_cast<float>(frame.render.height));
  setTexel(preProgram_, "preTexel", preSize_);
  // Not cleared: the draw covers every texel.
  pass::drawPass(preProgram_, quad, preTarget_, effectPassInputs(frame, fields));
  pass::bindOutput(frame);
}

// ---- state passes ----------------------------------------------------------------------

bool MemoryPasses::ensureStatePair(const pass::PixelSize& size, bool* reallocated) {
  *reallocated = false;
  if (size == stateSize_ && statePair_.valid()) return true;
  if (statePair_.create(size.width, size.height, GL_RGBA16F)) {
    stateSize_ = size;
    *reallocated = true;
    return true;
  }
  statePair_.release();
  stateSize_ = pass::PixelSize{};
  return false;
}

void MemoryPasses::runState(const pass::FrameContext& frame, const kit::Quad& quad, const FieldTextures& fields,
                            const kit::StandardUniforms& uniforms) {
  if (!state_.enabled || !stateProgram_.valid()) return;
  bool reallocated = false;
  // The result is not checked here: a failed pair leaves stateSize_ at zero, which is caught once
  // the clock has advanced.
  ensureStatePair(cappedMemorySize(frame.viewport.width, frame.viewport.height, state_.scale), &reallocated);
  // The clock advances before the size check, so it runs on frames without a pair too.
  const bool restart = stateClock_.advance(frame.hostTime, reallocated);
  if (stateSize_.width == 0) return;
  // A restart clears the pair to zero before the first iteration reads it.
  if (restart) statePair_.clear(0.0f, 0.0f, 0.0f, 0.0f);

  // Each iteration reads the newest half, writes the older one and flips, so iteration i+1 sees
  // what i wrote; with 2 iterations the pair flips twice.
  for (int i = 0; i < state_.iterations; ++i) {
    stateProgram_.use();
    stateProgram_.setInt("stateIter", i);
    sendEffectPassUniforms(stateProgram_, frame, uniforms, static_cast<float>(frame.viewport.width),
                           static_cast<float>(frame.viewport.height));
    setTexel(stateProgram_, "stateTexel", stateSize_);
    stateProgram_.setFloat("stateDt", stateClock_.dt());
    pass::Inputs inputs = effectPassInputs(frame, fields);
    // The state pass reads its own latest output, and reads pre only when the pre target exists.
    inputs.add(units::kState, statePair_.newest().texture());
    if (preTargetExists()) {
      setTexel(stateProgram_, "preTexel", preSize_);
      inputs.add(units::kPre, preTarget_.texture());
    }
    pass::drawPass(stateProgram_, quad, statePair_.older(), inputs);
    statePair_.flip();
  }
  pass::bindOutput(frame);
}

// ---- main pass -------------------------------------------------------------------------

void MemoryPasses::prepareMain(kit::Program& main, const pass::FrameContext& frame, pass::Inputs& inputs) const {
  const int slots = echoSlotCount(history_.count);
  // Echo textures are bound only when history is on and the ring exists; every sampler gets a ring
  // slot chosen by echoSlotFor from the schedule's cursor.
  if (slots > 0 && echoRingExists()) {
    for (int i = 0; i < kEchoSlots; ++i) {
      inputs.add(units::kEcho[i], echoes_[echoSlotFor(i, echoSchedule_.cursor(), slots)].texture());
    }
    float ages[kEchoSlots];
    // Ages are computed from the frame's host time for the slots in use, and echoCount tells the
    // shader how many slots that is.
    echoSchedule_.ages(frame.hostTime, slots, ages);
    main.setVec4("echoAge", ages[0], ages[1], ages[2], ages[3]);
    main.setInt("echoCount", slots);
  }
  if (preTargetExists()) {
    setTexel(main, "preTexel", preSize_);
    inputs.add(units::kPre, preTarget_.texture());
  }
  if (statePairExists()) {
    setTexel(main, "stateTexel", stateSize_);
    main.setFloat("stateDt", stateClock_.dt());
    inputs.add(units::kState, statePair_.newest().texture());
  }
}

void MemoryPasses::release() {
  inputCopy_.release();
  preProgram_.release();
  stateProgram_.release();
  for (kit::RenderTarget& slot : echoes_) slot.release();
  echoSize_ = pass::PixelSize{};
  // Forgetting the schedule and the state clock makes history and state start from scratch on the
  // next frame.
  echoSchedule_.forget();
  preTarget_.release();
  preSize_ = pass::PixelSize{};
  statePair_.release();
  stateSize_ = pass::PixelSize{};
  stateClock_.forget();
}

}  // namespace fx
