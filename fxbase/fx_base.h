#pragma once
// The framework every effect of the family is built on: common parameters, shader assembly,
// the analysis fields, the render pipeline, debris and diagnostics around one effect shader.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debris/debris_stage.h"
#include "diagnostics/pass_timer.h"
#include "diagnostics/perf_monitor.h"
#include "fields/field_targets.h"
#include "fields/input_stabiliser.h"
#include "fields/mask_field.h"
#include "fields/motion_field.h"
#include "fields/physics_field.h"
#include "fields/relief_slopes.h"
#include "fxbase/effect_pass_uniforms.h"
#include "fxbase/frame_settings.h"
#include "fxbase/framework_params.h"
#include "fxbase/main_variants.h"
#include "fxbase/memory_passes.h"
#include "fxbase/point_table.h"
#include "kit/lazy_program.h"
#include "kit/plugin.h"
#include "pass/frame_context.h"
#include "pass/render_rules.h"
#include "pass/target_pool.h"

namespace fx {

class FXBase : public kit::Plugin {
 public:
  FXBase();
  ~FXBase() override;

  // Set-up state, fixed by DefineEffect.
  int AutoDebrisRow() const { return autoDebrisRow_; }
  bool Studio3DOffered() const { return studio3D_; }
  bool FrameworkMotion() const { return frameworkMotion_; }
  bool GenericInertia() const { return genericInertia_; }
  const std::string& PreText() const { return preText_; }
  const std::string& StateText() const { return stateText_; }

 protected:
  // Called once by the effect's constructor, after its own parameters: registers the
  // common parameters and assembles the shader texts. Only the low byte of studio3D counts;
  // autoDebrisRow is held to 0..9; scopeKind picks the defaults of Scope and Mask_Source.
  void DefineEffect(const std::string& effectText, int studio3D, int autoDebrisRow, int scopeKind);

  // Memory features; call before DefineEffect.
  void EnableHistory(int count, float scale = 0.5f, double interval = 0.1);
  void EnablePre(float scale = 0.5f, long pixelCap = 1036800, int fixedW = 0, int fixedH = 0);
  void EnableState(float scale = 1.0f, int iterations = 1);
  // A point table for the main pass (fxbase/point_table.h): the effect's text defines
  // `vec4 fxPoint(vec2 id)` for grid cell id and its main reads `fxPointAt(id)`. The grid
  // pitch is the value of `cellParameter` in pixels of a picture `referenceHeight` pixels
  // high. Call before DefineEffect.
  void EnablePointTable(const std::string& cellParameter, float referenceHeight);
  // A part of the effect's main text that changes nothing while `parameter` is at most
  // 0.001, written between `#if switchName` and `#else` (what the text does at rest follows
  // `#else`). On frames where such parts, or the framework's own Studio 3D and motion-reveal
  // stages, rest, the framework draws with a variant of the main program that leaves them
  // out (fxbase/main_variants.h). Hooks find the program that draws bound, which is then not
  // MainProgram(). Call before DefineEffect.
  void AddRestSwitch(const std::string& parameter, const std::string& switchName);

  ffgl::FFResult Init() override;
  // One frame, in this order: begin, stabilisation, fields, memory, the main target and the
  // main pass, then the blit or debris, end.
  ffgl::FFResult Render(const kit::HostFrame& host) override;
  void Clean() override;

  // Hooks for effects.
  virtual void BeforeMainDraw() {}
  virtual void AfterMainDraw() {}
  virtual void AfterFields() {}

  // State a derived effect or a test may look at.
  const fields::FieldTargets& Fields() const { return fields_; }
  const pass::FrameContext& LastFrame() const { return frame_; }
  const debris::DebrisStage& Debris() const { return debris_; }

 private:
  // Where the main pass draws: the host's framebuffer, or an internal target that the blit
  // or debris then brings to it.
  struct MainTarget {
    enum class Kind { Host, Scaled, Debris };
    Kind kind = Kind::Host;
    const kit::RenderTarget* target = nullptr;  // null for the host's framebuffer
  };

  bool BeginFrame(const kit::HostFrame& host, const FrameSettings& settings);
  void RunStabilisation(const FrameSettings& settings);
  void RunFields(const FrameSettings& settings);
  void RunMemory(const FrameSettings& settings);
  MainTarget ChooseMainTarget(const FrameSettings& settings);
  void RunPointTable(const MainTarget& target, const FrameSettings& settings);
  // Which optional parts of the main program are active this frame.
  static MainParts MainPartsFor(const FrameSettings& settings, float previousStep, bool reliefSlopes);
  // Whether Studio 3D is offered and draws this frame.
  static bool Studio3DDraws(const FrameSettings& settings);
  // The main program, or the variant without the parts that rest this frame, in use and
  // with the kit's uniforms.
  kit::Program& ProgramForMainPass(const FrameSettings& settings);
  void RunMainPass(const MainTarget& target, const FrameSettings& settings);
  void RunBlitOrDebris(const MainTarget& target, const FrameSettings& settings);
  void EndFrame();
  // This frame's newest field textures, as the effect's programs read them.
  FieldTextures NewestFields() const;

  // Set-up.
  int autoDebrisRow_ = 0;
  bool studio3D_ = false;
  bool frameworkMotion_ = false;
  bool genericInertia_ = false;
  std::string preText_, stateText_, pointsText_;
  EffectParamNames effectParams_;      // the effect's own parameters the framework reads
  std::vector<std::string> restSwitches_;
  FrameworkParams frameworkParams_;
  HistoryConfig historyConfig_;
  PreConfig preConfig_;
  StateConfig stateConfig_;
  PointTableConfig pointTableConfig_;

  // GL objects, made in Init and Render, released in Clean.
  fields::MaskField mask_;
  fields::MotionField motion_;
  fields::PhysicsField physics_;
  fields::ReliefSlopes reliefSlopes_;
  bool reliefSlopesMade_ = false;  // this frame's, for the main pass
  fields::InputStabiliser stabiliser_;
  MemoryPasses memory_;
  PointTable pointTable_;
  debris::DebrisStage debris_;
  kit::LazyProgram copyProgram_;
  MainVariants mainVariants_;
  pass::PoolHolder scaled_;
  fields::FieldTargets fields_;

  // Per-frame state.
  pass::FrameContext frame_;
  pass::FrameStep frameStep_;
  pass::BeatClock beatClock_;

  diagnostics::PassTimeUse timer_;
  std::unique_ptr<diagnostics::PerfMonitor> perf_;
};

}  // namespace fx
