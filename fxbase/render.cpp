// One frame: analysis fields, memory passes, the effect's main pass, the upscaling blit and
// debris, in that order, each group timed by the pass timer.
#include <algorithm>
#include <cmath>
#include <string>

#include "diagnostics/pass_timer.h"
#include "fields/field_rules.h"
#include "fxbase/fx_base.h"
#include "glsl_texts.h"
#include "kit/gl.h"
#include "kit/scoped.h"
#include "pass/draw_pass.h"

namespace fx {

namespace {

enum PassGroup { kStab, kFields, kHist, kPre, kState, kMain, kBlit, kDebris };

int roundedOption(float value) { return std::isfinite(value) ? static_cast<int>(std::lround(value)) : 0; }

}  // namespace

ffgl::FFResult FXBase::Render(ffgl::ProcessOpenGLStruct* frame) {
  if (!frame || frame->numInputTextures == 0 || !frame->inputTextures || !frame->inputTextures[0]) {
    return ffgl::FF_FAIL;
  }
  const ffgl::FFGLTextureStruct& in = *frame->inputTextures[0];
  // Every pass binds its own framebuffer; the host's bindings come back at the end.
  kit::ScopedFramebuffer keepHostBindings;
  diagnostics::PassTimer& timer = diagnostics::processPassTimer();

  pass::FrameContext& f = frame_;
  f.hostFbo = frame->HostFBO;
  f.outputW = std::max<int>(1, static_cast<int>(std::min<std::uint32_t>(ViewportWidth(), 1u << 30)));
  f.outputH = std::max<int>(1, static_cast<int>(std::min<std::uint32_t>(ViewportHeight(), 1u << 30)));
  f.fieldH = pass::fieldHeight(f.outputW, f.outputH);
  bool reallocated = false;
  if (!fields_.ensure(f.fieldH, frameworkMotion_, genericInertia_, &reallocated)) return ffgl::FF_FAIL;
  if (reallocated) frameStep_.forgetPrevious();

  fields::MaskSettings mask;
  mask.maskMode = fields::maskModeFor(ParamOr("Mask_Source", 0.0f), ParamOr("Scope", 1.0f));
  mask.lumaKey = ParamOr("Luma_Key", 0.12f);

  glGetIntegerv(GL_VIEWPORT, f.viewport);
  perf_->frameBegin();
  f.input = in.Handle;
  f.inputHardwareW = std::max<int>(1, static_cast<int>(std::min<std::uint32_t>(in.HardwareWidth, 1u << 30)));
  f.inputHardwareH = std::max<int>(1, static_cast<int>(std::min<std::uint32_t>(in.HardwareHeight, 1u << 30)));
  f.maxU = static_cast<float>(in.Width) / static_cast<float>(f.inputHardwareW);
  f.maxV = static_cast<float>(in.Height) / static_cast<float>(f.inputHardwareH);
  const int renderScaleIndex = Params().find("Render_Scale");
  const float renderScaleValue = renderScaleIndex >= 0 ? Params().value(static_cast<std::uint32_t>(renderScaleIndex)) : 0.0f;
  f.scale = pass::renderScale(renderScaleIndex >= 0 ? &renderScaleValue : nullptr, f.viewport[2], f.viewport[3]);
  f.render = pass::renderSize(f.viewport[2], f.viewport[3], f.scale);
  f.internalRender = pass::isInternalRender(f.scale);
  f.inertiaPreWanted = pass::inertiaPreFilterWanted(genericInertia_, f.render);
  f.hostTime = Clock().hostTime();
  f.previousStep = frameStep_.value();

  timer.mark(kStab);
  RunStabilisation();

  timer.mark(kFields);
  mask.edgeSmooth = ParamOr("Edge_Smooth", 0.8f);
  mask_.run(f, fields_, ScreenQuad(), mask);
  if (frameworkMotion_) {
    motion_.run(f, fields_, ScreenQuad(), ParamOr("Motion_Sens", 0.6f), ParamOr("Motion_Decay", 0.92f));
  }
  f.step = frameStep_.update(f.hostTime);
  const float inertia = ParamOr("Inertia", 1.0f);
  physics_.run(f, fields_, ScreenQuad(), inertia);
  if (f.inertiaPreWanted && inertia > 0.0f && fields_.inertia.valid()) {
    physics_.runInertiaFilter(f, fields_, ScreenQuad());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, f.hostFbo);
  glViewport(f.viewport[0], f.viewport[1], f.viewport[2], f.viewport[3]);
  AfterFields();

  f.beatClock = beatClock_.update(Clock().barPhase());
  MemoryInputs memoryInputs;
  memoryInputs.maskTexture = fields_.maskHistory.newest().texture();
  memoryInputs.motionTexture = frameworkMotion_ ? fields_.motion.newest().texture() : 0;
  memoryInputs.physTexture = fields_.phys.newest().texture();
  const int delayIndex = Params().find("Delay");
  const float delay = delayIndex >= 0 ? Params().value(static_cast<std::uint32_t>(delayIndex)) : 0.0f;
  memoryInputs.delay = delayIndex >= 0 ? &delay : nullptr;
  timer.mark(kHist);
  memory_.runHistory(f, ScreenQuad(), memoryInputs);
  timer.mark(kPre);
  memory_.runPre(f, ScreenQuad(), memoryInputs, Uniforms());
  timer.mark(kState);
  memory_.runState(f, ScreenQuad(), memoryInputs, Uniforms());

  timer.mark(kMain);
  RunMainPass();

  timer.mark(kBlit);
  if (drewScaled_) RunBlit();

  timer.mark(kDebris);
  if (debrisFrame_) {
    debris::DebrisInputs d;
    d.maskTexture = fields_.maskHistory.newest().texture();
    d.physTexture = fields_.phys.newest().texture();
    d.useMotion = frameworkMotion_;
    d.motionTexture = frameworkMotion_ ? fields_.motion.newest().texture() : d.maskTexture;
    d.debris = ParamOr("Debris", 0.0f);
    d.material = ParamOr("Material", 0.0f);
    d.inertia = inertia;
    d.collide = ParamOr("Collide", 1.0f);
    d.ground = ParamOr("Ground", 1.0f);
    d.autoRow = autoDebrisRow_;
    debris_.step(f, ScreenQuad(), d);
  }

  glViewport(f.viewport[0], f.viewport[1], f.viewport[2], f.viewport[3]);
  timer.flush();
  perf_->frameEnd(f.viewport[2], f.viewport[3], static_cast<double>(f.scale));
  return ffgl::FF_SUCCESS;
}

void FXBase::RunStabilisation() {
  fields::StabiliserSettings s;
  const float motionMode = frameworkMotion_ ? ParamOr("Motion_Mode", 0.0f) : 0.0f;
  const float motion = frameworkMotion_ ? ParamOr("Motion", 1.0f) : 1.0f;
  s.edgeSmooth = ParamOr("Edge_Smooth", 0.8f);
  s.wants = fields::stabiliserWants(frameworkMotion_, motionMode, motion, ParamOr("Scope", 1.0f), s.edgeSmooth);
  s.motionSens = ParamOr("Motion_Sens", 0.6f);
  s.motionDecay = ParamOr("Motion_Decay", 0.92f);
  stabiliser_.run(frame_, ScreenQuad(), s);
}

bool FXBase::ChooseMainTarget(const kit::RenderTarget** target) {
  pass::FrameContext& f = frame_;
  *target = nullptr;
  debrisFrame_ = false;
  drewScaled_ = false;
  // ensure takes the pass vertex text as a string: made once, not as a temporary per frame.
  static const std::string passVertex = glsl::pass_quad_vertex;
  const int material = roundedOption(ParamOr("Material", 0.0f));
  if (material != 0 && ParamOr("Debris", 0.0f) > 0.001f &&
      debris_.ensure(f.render.width, f.render.height, passVertex) && debris_.sourceTarget()) {
    debrisFrame_ = true;
    *target = debris_.sourceTarget();
    return true;
  }
  if (f.internalRender) {
    if (!copyProgram_.valid() && !copyFailed_) {
      copyFailed_ = !copyProgram_.compile(glsl::pass_quad_vertex, glsl::fxbase_plain_copy);
    }
    if (copyProgram_.valid() && scaled_.acquire(f.render.width, f.render.height)) {
      drewScaled_ = true;
      *target = scaled_.target();
      return true;
    }
  }
  return false;
}

void FXBase::RunMainPass() {
  pass::FrameContext& f = frame_;
  const kit::RenderTarget* target = nullptr;
  const bool internal = ChooseMainTarget(&target);
  if (internal) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer());
    glViewport(0, 0, target->width(), target->height());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, f.hostFbo);
    glViewport(f.viewport[0], f.viewport[1], f.viewport[2], f.viewport[3]);
  }

  kit::Program& main = MainProgram();
  main.use();
  main.setInt("inputTexture", 0);
  main.setVec2("maxUV", f.maxU, f.maxV);
  main.setVec2("fieldTexel", f.fieldTexelX(), f.fieldTexelY());
  if (internal) {
    main.setVec2("resolution", static_cast<float>(target->width()), static_cast<float>(target->height()));
  }
  main.setInt("maskField", 1);
  main.setFloat("beatClock", f.beatClock);
  main.setInt("physField", 5);
  const unsigned motionTex = frameworkMotion_ ? fields_.motion.newest().texture() : 0;
  if (frameworkMotion_) main.setInt("motionField", 3);
  const bool bindInertia = genericInertia_ && f.inertiaPreWanted;
  if (genericInertia_) {
    if (bindInertia) main.setInt("inertiaField", 15);
    main.setFloat("fxInertiaPre", bindInertia ? 1.0f : 0.0f);
  }
  const unsigned revealTex = frameworkMotion_ ? stabiliser_.revealTexture() : 0;
  if (revealTex) main.setInt("revealField", 6);

  const std::initializer_list<pass::TextureUnit> units = {
      {0, f.input},
      {1, fields_.maskHistory.newest().texture()},
      {3, motionTex},
      {5, fields_.phys.newest().texture()},
      {6, revealTex},
      {15, bindInertia ? fields_.inertia.texture() : 0u},
  };
  pass::bindTextures(units);
  memory_.bindForMain(main, f);
  BeforeMainDraw();
  ScreenQuad().draw();
  AfterMainDraw();
  memory_.unbindForMain();
  pass::unbindTextures(units);
  if (internal) glBindFramebuffer(GL_FRAMEBUFFER, f.hostFbo);
}

void FXBase::RunBlit() {
  const pass::FrameContext& f = frame_;
  const kit::RenderTarget* target = scaled_.target();
  if (!target) return;
  copyProgram_.use();
  copyProgram_.setInt("src", 0);
  pass::drawPass(ScreenQuad(), f.hostFbo, f.viewport[0], f.viewport[1], f.viewport[2], f.viewport[3],
           {{0, target->texture()}});
}

}  // namespace fx
