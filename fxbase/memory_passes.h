#pragma once
// The optional memory passes an effect can switch on: echo history of past input frames,
// a pre pass drawn smaller, and state passes that persist from frame to frame.
#include <optional>
#include <string>

#include "fxbase/effect_pass_uniforms.h"
#include "fxbase/memory_config.h"
#include "fxbase/memory_rules.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "kit/render_target.h"
#include "kit/standard_uniforms.h"
#include "pass/frame_context.h"
#include "pass/ping_pong.h"

namespace fx {

class MemoryPasses {
 public:
  void configure(const HistoryConfig& history, const PreConfig& pre, const StateConfig& state);
  const HistoryConfig& history() const { return history_; }
  const PreConfig& pre() const { return pre_; }
  const StateConfig& state() const { return state_; }

  // Programs, compiled at initialisation for the enabled features only.
  bool compileInputCopy(const std::string& passVertex);
  bool compilePre(const std::string& vertex, const std::string& fragment);
  bool compileState(const std::string& vertex, const std::string& fragment);

  // The three pass groups, in frame order. `delay` is the effect's `Delay` parameter, when
  // it has one. The pre and state programs get the kit's `uniforms` first. Each group
  // leaves the host's framebuffer bound with the saved viewport.
  void runHistory(const pass::FrameContext& frame, const kit::Quad& quad, std::optional<float> delay);
  void runPre(const pass::FrameContext& frame, const kit::Quad& quad, const FieldTextures& fields,
              const kit::StandardUniforms& uniforms);
  void runState(const pass::FrameContext& frame, const kit::Quad& quad, const FieldTextures& fields,
                const kit::StandardUniforms& uniforms);

  // Sets the main program's uniforms of the echoes, pre and state that exist, and adds their
  // textures to the main pass's inputs.
  void prepareMain(kit::Program& main, const pass::FrameContext& frame, pass::Inputs& inputs) const;

  void release();

 private:
  // True when the ring was made again (a reset), whether or not every slot could be created.
  bool ensureEchoRing(const pass::PixelSize& size, int slots);
  // True when the target or pair exists at `size` after the call.
  bool ensurePreTarget(const pass::PixelSize& size);
  bool ensureStatePair(const pass::PixelSize& size, bool* reallocated);
  bool echoRingExists() const { return echoSize_.width > 0; }
  bool preTargetExists() const { return pre_.enabled && preSize_.width > 0 && preTarget_.valid(); }
  bool statePairExists() const { return state_.enabled && stateSize_.width > 0 && statePair_.valid(); }

  HistoryConfig history_;
  PreConfig pre_;
  StateConfig state_;

  kit::Program inputCopy_, preProgram_, stateProgram_;

  kit::RenderTarget echoes_[kEchoSlots];
  pass::PixelSize echoSize_;
  EchoSchedule echoSchedule_;

  kit::RenderTarget preTarget_;
  pass::PixelSize preSize_;

  pass::PingPong statePair_;
  pass::PixelSize stateSize_;
  StateClock stateClock_;
};

}  // namespace fx
