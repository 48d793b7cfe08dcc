// One frame: analysis fields, memory passes, the effect's main pass, the upscaling blit or
// debris, in that order, each group timed by the pass timer.
#include <limits>

#include "debris/debris_frame.h"
#include "fields/field_rules.h"
#include "fxbase/fx_base.h"
#include "kit/gl.h"
#include "pass/activity_rules.h"
#include "pass/draw_pass.h"
#include "pass/texture_units.h"

namespace fx {

namespace units = pass::units;

ffgl::FFResult FXBase::Render(const kit::HostFrame& host) {
  // Every pass binds its own framebuffer; the dispatcher's host state guard puts the host's
  // bindings back after the frame.
  const FrameSettings settings = frameworkParams_.read(Params());
  if (!BeginFrame(host, settings)) return ffgl::FF_FAIL;
  RunStabilisation(settings);
  RunFields(settings);
  RunMemory(settings);
  const MainTarget target = ChooseMainTarget(settings);
  RunPointTable(target, settings);
  RunMainPass(target, settings);
  RunBlitOrDebris(target, settings);
  EndFrame();
  return ffgl::FF_SUCCESS;
}

bool FXBase::BeginFrame(const kit::HostFrame& host, const FrameSettings& settings) {
  pass::FrameContext& f = frame_;
  f.hostFbo = host.hostFbo;
  f.fieldH = pass::fieldHeight(host.outputWidth, host.outputHeight);
  bool reallocated = false;
  if (!fields_.ensure(f.fieldH, frameworkMotion_, genericInertia_, &reallocated)) return false;
  if (reallocated) frameStep_.forgetPrevious();

  f.viewport = pass::currentViewport();
  perf_->frameBegin();
  f.input = host.inputTexture;
  f.inputHardwareW = host.inputHardwareWidth;
  f.inputHardwareH = host.inputHardwareHeight;
  f.maxU = host.maxU();
  f.maxV = host.maxV();
  f.scale = pass::renderScale(settings.renderScale, f.viewport.width, f.viewport.height);
  f.render = pass::renderSize(f.viewport.width, f.viewport.height, f.scale);
  f.internalRender = pass::isInternalRender(f.scale);
  f.hostTime = Clock().hostTime();
  f.previousStep = frameStep_.value();
  return true;
}

void FXBase::RunStabilisation(const FrameSettings& settings) {
  timer_.mark(diagnostics::kStab);
  stabiliser_.run(frame_, ScreenQuad(), settings.mask, settings.motion);
}

void FXBase::RunFields(const FrameSettings& settings) {
  timer_.mark(diagnostics::kFields);
  pass::FrameContext& f = frame_;
  mask_.run(f, fields_, ScreenQuad(), settings.mask);
  if (settings.motion) motion_.run(f, fields_, ScreenQuad(), *settings.motion);
  f.step = frameStep_.update(f.hostTime);
  physics_.run(f, fields_, ScreenQuad(), settings.inertia);
  if (genericInertia_ && pass::inertiaRuns(settings.inertia)) {
    physics_.runInertiaFilter(f, fields_, ScreenQuad());
  }
  reliefSlopesMade_ = Studio3DDraws(settings) && reliefSlopes_.run(fields_, ScreenQuad());
  pass::bindOutput(f);
  AfterFields();
}

void FXBase::RunMemory(const FrameSettings& settings) {
  pass::FrameContext& f = frame_;
  f.beatClock = beatClock_.update(Clock().barPhase());
  timer_.mark(diagnostics::kHist);
  memory_.runHistory(f, ScreenQuad(), settings.delay);
  timer_.mark(diagnostics::kPre);
  memory_.runPre(f, ScreenQuad(), NewestFields(), Uniforms());
  timer_.mark(diagnostics::kState);
  memory_.runState(f, ScreenQuad(), NewestFields(), Uniforms());
}

FXBase::MainTarget FXBase::ChooseMainTarget(const FrameSettings& settings) {
  // The main group's time includes making its target.
  timer_.mark(diagnostics::kMain);
  const pass::FrameContext& f = frame_;
  if (debris::debrisWanted(settings.debris) &&
      debris_.ensure(f.render.width, f.render.height) && debris_.sourceTarget()) {
    return {MainTarget::Kind::Debris, debris_.sourceTarget()};
  }
  if (f.internalRender && copyProgram_.ready() && scaled_.acquire(f.render.width, f.render.height)) {
    return {MainTarget::Kind::Scaled, scaled_.target()};
  }
  return {};
}

void FXBase::RunPointTable(const MainTarget& target, const FrameSettings& settings) {
  if (!pointTableConfig_.enabled) return;
  // The table is made for the resolution the main program sees.
  kit::StandardUniforms uniforms = Uniforms();
  if (target.target) {
    uniforms.width = static_cast<float>(target.target->width());
    uniforms.height = static_cast<float>(target.target->height());
  }
  pointTable_.run(frame_, ScreenQuad(), NewestFields(), uniforms,
                  settings.pointCell.value_or(std::numeric_limits<float>::quiet_NaN()));
}

MainParts FXBase::MainPartsFor(const FrameSettings& settings, float previousStep,
                                bool reliefSlopes) {
  // The stages' own rules: a variant leaves out only what would not have drawn.
  MainParts parts;
  parts.studio3D = Studio3DDraws(settings);
  parts.reveal = fields::revealRuns(settings.motion);
  parts.activeRestSwitches = settings.activeRestSwitches;
  parts.inertia = pass::inertiaRuns(settings.inertia);
  // Studio 3D up to 1 draws no outline tube, and a drop shadow that reads 1 everywhere, where
  // the wide blur is near 1 over the whole field (see FX_STUDIO_OUTLINE in shaders/relief.glsl).
  const fields::MaskSettings& mask = settings.mask;
  parts.outline = !(parts.studio3D && *settings.studio3D <= 1.0f &&
                    fields::wideBlurNearOne(fields::maskModeFor(mask.maskSource, mask.scope),
                                            fields::maskSmoothingRate(mask.edgeSmooth, previousStep)));
  parts.reliefSlopes = reliefSlopes;
  return parts;
}

bool FXBase::Studio3DDraws(const FrameSettings& settings) {
  return settings.studio3D && pass::studio3DDraws(*settings.studio3D);
}

kit::Program& FXBase::ProgramForMainPass(const FrameSettings& settings) {
  const MainParts parts = MainPartsFor(settings, frame_.previousStep, reliefSlopesMade_);
  kit::Program* variant = mainVariants_.program(parts, *this);
  kit::Program& program = variant ? *variant : MainProgram();
  program.use();
  Uniforms().send(program);
  return program;
}

void FXBase::RunMainPass(const MainTarget& target, const FrameSettings& settings) {
  const pass::FrameContext& f = frame_;
  const kit::RenderTarget* internal = target.target;
  if (internal) {
    glBindFramebuffer(GL_FRAMEBUFFER, internal->framebuffer());
    glViewport(0, 0, internal->width(), internal->height());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    pass::bindOutput(f);
  }

  kit::Program& main = ProgramForMainPass(settings);
  main.setVec2("maxUV", f.maxU, f.maxV);
  main.setVec2("fieldTexel", f.fieldTexelX(), f.fieldTexelY());
  if (internal) {
    main.setVec2("resolution", static_cast<float>(internal->width()), static_cast<float>(internal->height()));
  }
  main.setFloat("beatClock", f.beatClock);
  pass::Inputs inputs = effectPassInputs(f, NewestFields());
  if (genericInertia_) inputs.add(units::kInertia, fields_.inertia.texture());
  const unsigned revealTex = frameworkMotion_ ? stabiliser_.revealTexture() : 0;
  if (revealTex) inputs.add(units::kReveal, revealTex);
  if (reliefSlopesMade_) inputs.add(units::kReliefSlopes, reliefSlopes_.texture());
  memory_.prepareMain(main, f, inputs);
  pointTable_.prepareMain(main, inputs);

  pass::bindInputs(main, inputs);
  BeforeMainDraw();
  ScreenQuad().draw();
  AfterMainDraw();
  pass::unbindInputs(inputs);
  if (internal) glBindFramebuffer(GL_FRAMEBUFFER, f.hostFbo);
}

void FXBase::RunBlitOrDebris(const MainTarget& target, const FrameSettings& settings) {
  const pass::FrameContext& f = frame_;
  timer_.mark(diagnostics::kBlit);
  if (target.kind == MainTarget::Kind::Scaled) {
    kit::Program& copy = copyProgram_.program();
    copy.use();
    pass::drawPass(copy, ScreenQuad(), f.hostFbo, f.viewport, {{units::kSrc, target.target->texture()}});
  }
  timer_.mark(diagnostics::kDebris);
  if (target.kind == MainTarget::Kind::Debris) {
    const FieldTextures fields = NewestFields();
    debris::DebrisInputs in;
    in.maskTexture = fields.mask;
    in.physTexture = fields.phys;
    in.useMotion = frameworkMotion_;
    in.motionTexture = frameworkMotion_ ? fields.motion : fields.mask;
    in.autoRow = autoDebrisRow_;
    debris_.step(f, ScreenQuad(), in, settings.debris, settings.inertia);
  }
}

FieldTextures FXBase::NewestFields() const {
  return {fields_.maskHistory.newest().texture(), frameworkMotion_ ? fields_.motion.newest().texture() : 0u,
          fields_.phys.newest().texture()};
}

void FXBase::EndFrame() {
  const pass::FrameContext& f = frame_;
  pass::setViewport(f.viewport);
  timer_.flush();
  perf_->frameEnd(f.viewport.width, f.viewport.height, static_cast<double>(f.scale));
}

}  // namespace fx
