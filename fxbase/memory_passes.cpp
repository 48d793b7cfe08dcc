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
static_assert(std::size(units::kEcho) == kEchoSlots, "one echo sampler per ring slot");

// Every memory group ends where the frame expects it: the host's framebuffer, the saved viewport.
void restoreHostOutput(const pass::FrameContext& frame) {
  glBindFramebuffer(GL_FRAMEBUFFER, frame.hostFbo);
  glViewport(frame.viewport[0], frame.viewport[1], frame.viewport[2], frame.viewport[3]);
}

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
  bool complete = true;
  for (int i = 0; i < slots; ++i) complete = complete && echoes_[i].valid();
  if (size == echoSize_ && complete) return false;
  for (kit::RenderTarget& slot : echoes_) slot.release();
  bool created = true;
  for (int i = 0; i < slots && created; ++i) created = echoes_[i].create(size.width, size.height, GL_RGBA8);
  if (created) {
    echoSize_ = size;
  } else {
    for (kit::RenderTarget& slot : echoes_) slot.release();
    echoSize_ = pass::PixelSize{};
  }
  return true;
}

void MemoryPasses::runHistory(const pass::FrameContext& frame, const kit::Quad& quad, const MemoryInputs& inputs) {
  const int slots = echoSlotCount(history_.count);
  if (slots == 0) return;
  const bool reallocated =
      ensureEchoRing(cappedMemorySize(frame.viewport[2], frame.viewport[3], history_.scale), slots);
  const EchoCapture capture =
      echoSchedule_.plan(frame.hostTime, captureInterval(inputs.delay, history_.interval), slots, reallocated,
                         echoRingExists() && inputCopy_.valid());
  if (capture.count == 0) return;
  inputCopy_.use();
  inputCopy_.setInt("inputTexture", 0);
  inputCopy_.setVec2("maxUV", frame.maxU, frame.maxV);
  for (int i = capture.first; i < capture.first + capture.count; ++i) {
    pass::drawPass(quad, echoes_[i], {{0, frame.input}});
  }
  restoreHostOutput(frame);
}

// ---- pre pass --------------------------------------------------------------------------

bool MemoryPasses::ensurePreTarget(const pass::PixelSize& size) {
  if (size == preSize_ && preTarget_.valid()) return true;
  // A fixed size is the effect asking for exact values (lookup tables, data), so full floats.
  const unsigned format = pre_.fixedW > 0 ? GL_RGBA32F : GL_RGBA16F;
  if (preTarget_.create(size.width, size.height, format)) {
    preSize_ = size;
    return true;
  }
  preTarget_.release();
  preSize_ = pass::PixelSize{};
  return false;
}

void MemoryPasses::runPre(const pass::FrameContext& frame, const kit::Quad& quad, const MemoryInputs& inputs,
                          const kit::StandardUniforms& uniforms) {
  if (!pre_.enabled || !preProgram_.valid()) return;
  if (!ensurePreTarget(preSize(frame.render.width, frame.render.height, pre_))) return;
  preProgram_.use();
  sendEffectPassUniforms(preProgram_, frame, inputs.motionTexture != 0, uniforms,
                         static_cast<float>(frame.render.width), static_cast<float>(frame.render.height));
  setTexel(preProgram_, "preTexel", preSize_);
  // Not cleared: the draw covers every texel.
  pass::drawPass(quad, preTarget_,
                 {{units::kInput.unit, frame.input},
                  {units::kMask.unit, inputs.maskTexture},
                  {units::kMotion.unit, inputs.motionTexture},
                  {units::kPhys.unit, inputs.physTexture}});
  restoreHostOutput(frame);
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

void MemoryPasses::runState(const pass::FrameContext& frame, const kit::Quad& quad, const MemoryInputs& inputs,
                            const kit::StandardUniforms& uniforms) {
  if (!state_.enabled || !stateProgram_.valid()) return;
  bool reallocated = false;
  ensureStatePair(cappedMemorySize(frame.viewport[2], frame.viewport[3], state_.scale), &reallocated);
  const bool restart = stateClock_.advance(frame.hostTime, reallocated);
  if (stateSize_.width == 0) return;
  if (restart) statePair_.clear(0.0f, 0.0f, 0.0f, 0.0f);

  const unsigned preTexture = preTargetExists() ? preTarget_.texture() : 0u;
  for (int i = 0; i < state_.iterations; ++i) {
    stateProgram_.use();
    stateProgram_.setInt("stateIter", i);
    sendEffectPassUniforms(stateProgram_, frame, inputs.motionTexture != 0, uniforms,
                           static_cast<float>(frame.viewport[2]), static_cast<float>(frame.viewport[3]));
    pass::setSampler(stateProgram_, units::kState);
    setTexel(stateProgram_, "stateTexel", stateSize_);
    stateProgram_.setFloat("stateDt", stateClock_.dt());
    if (preTexture) {
      pass::setSampler(stateProgram_, units::kPre);
      setTexel(stateProgram_, "preTexel", preSize_);
    }
    pass::drawPass(quad, statePair_.older(),
                   {{units::kInput.unit, frame.input},
                    {units::kMask.unit, inputs.maskTexture},
                    {units::kMotion.unit, inputs.motionTexture},
                    {units::kPre.unit, preTexture},
                    {units::kPhys.unit, inputs.physTexture},
                    {units::kState.unit, statePair_.newest().texture()}});
    statePair_.flip();
  }
  restoreHostOutput(frame);
}

// ---- main pass -------------------------------------------------------------------------

void MemoryPasses::bindForMain(kit::Program& main, const pass::FrameContext& frame) {
  const int slots = echoSlotCount(history_.count);
  boundEchoes_ = slots > 0 && echoRingExists();
  if (boundEchoes_) {
    unsigned textures[kEchoSlots];
    for (int i = 0; i < kEchoSlots; ++i) {
      pass::setSampler(main, units::kEcho[i]);
      textures[i] = echoes_[echoSlotFor(i, echoSchedule_.cursor(), slots)].texture();
    }
    float ages[kEchoSlots];
    echoSchedule_.ages(frame.hostTime, slots, ages);
    main.setVec4("echoAge", ages[0], ages[1], ages[2], ages[3]);
    main.setInt("echoCount", slots);
    pass::bindTextures({{units::kEcho[0].unit, textures[0]},
                        {units::kEcho[1].unit, textures[1]},
                        {units::kEcho[2].unit, textures[2]},
                        {units::kEcho[3].unit, textures[3]}});
  }
  boundPre_ = preTargetExists();
  if (boundPre_) {
    pass::setSampler(main, units::kPre);
    setTexel(main, "preTexel", preSize_);
    pass::bindTextures({{units::kPre.unit, preTarget_.texture()}});
  }
  boundState_ = statePairExists();
  if (boundState_) {
    pass::setSampler(main, units::kState);
    setTexel(main, "stateTexel", stateSize_);
    main.setFloat("stateDt", stateClock_.dt());
    pass::bindTextures({{units::kState.unit, statePair_.newest().texture()}});
  }
}

void MemoryPasses::unbindForMain() {
  if (boundEchoes_) {
    pass::unbindTextures({{units::kEcho[0].unit, 0},
                          {units::kEcho[1].unit, 0},
                          {units::kEcho[2].unit, 0},
                          {units::kEcho[3].unit, 0}});
  }
  if (boundPre_) pass::unbindTextures({{units::kPre.unit, 0}});
  if (boundState_) pass::unbindTextures({{units::kState.unit, 0}});
  boundEchoes_ = boundPre_ = boundState_ = false;
}

void MemoryPasses::release() {
  inputCopy_.release();
  preProgram_.release();
  stateProgram_.release();
  for (kit::RenderTarget& slot : echoes_) slot.release();
  echoSize_ = pass::PixelSize{};
  echoSchedule_.forget();
  preTarget_.release();
  preSize_ = pass::PixelSize{};
  statePair_.release();
  stateSize_ = pass::PixelSize{};
  stateClock_.forget();
  boundEchoes_ = boundPre_ = boundState_ = false;
}

}  // namespace fx
