/*
 * Builds and tears down the framework side of an effect plugin. The constructor fixes exactly one
 * input and prepares the copy program and the performance monitor. The Enable calls and
 * AddRestSwitch record set-up before DefineEffect. Init compiles only the programs that set-up
 * needs and builds the first main variant, and Clean releases every GL object.
 */
#include "fxbase/fx_base.h"

#include "glsl_texts.h"
#include "kit/plugin_info.h"

namespace fx {

FXBase::FXBase()
    : copyProgram_(glsl::pass_quad_vertex, glsl::fxbase_plain_copy),
      perf_(std::make_unique<diagnostics::PerfMonitor>(kit::pluginNameField(kit::pluginInfo()))) {
  SetMinInputs(1);
  SetMaxInputs(1);
}

FXBase::~FXBase() = default;

void FXBase::EnableHistory(int count, float scale, double interval) {
  historyConfig_.count = count;
  historyConfig_.scale = scale;
  historyConfig_.interval = interval;
}

void FXBase::EnablePre(float scale, long pixelCap, int fixedW, int fixedH) {
  preConfig_.enabled = true;
  preConfig_.scale = scale;
  preConfig_.pixelCap = pixelCap;
  preConfig_.fixedW = fixedW;
  preConfig_.fixedH = fixedH;
}

void FXBase::EnableState(float scale, int iterations) {
  stateConfig_.enabled = true;
  stateConfig_.scale = scale;
  stateConfig_.iterations = iterations;
}

void FXBase::EnablePointTable(const std::string& cellParameter, float referenceHeight) {
  pointTableConfig_.enabled = true;
  pointTableConfig_.cellParameter = cellParameter;
  pointTableConfig_.referenceHeight = referenceHeight;
}

void FXBase::AddRestSwitch(const std::string& parameter, const std::string& switchName) {
  effectParams_.restSwitches.push_back(parameter);
  // Parameter names and switch names go into two parallel vectors, so index i in each belongs to
  // the same switch and matches bit i of activeRestSwitches.
  restSwitches_.push_back(switchName);
}

ffgl::FFResult FXBase::Init() {
  timer_.attach();
  const std::string passVertex = glsl::pass_quad_vertex;
  // Memory and the point table receive their configs before compiling, so their compile steps and
  // later frames see what the Enable calls recorded.
  memory_.configure(historyConfig_, preConfig_, stateConfig_);
  pointTable_.configure(pointTableConfig_);
  // The chain stops at the first failure, and each optional program compiles only when its feature
  // is on; for example, with a history count of 0 the input copy is never compiled.
  const bool ok = mask_.compileMaskAndBlur(passVertex) &&
                  (!frameworkMotion_ || motion_.compile(passVertex)) &&
                  (!stateConfig_.enabled || memory_.compileState(MainVertexText(), ComposeFragment(stateText_))) &&
                  (!preConfig_.enabled || memory_.compilePre(MainVertexText(), ComposeFragment(preText_))) &&
                  (!pointTableConfig_.enabled ||
                   pointTable_.compile(MainVertexText(), ComposeFragment(pointsText_))) &&
                  (historyConfig_.count <= 0 || memory_.compileInputCopy(passVertex)) &&
                  physics_.compilePhysics(passVertex) && stabiliser_.compile(passVertex) &&
                  mask_.compileSmoothing(passVertex) &&
                  (!genericInertia_ || physics_.compileInertiaFilter(passVertex));
  if (!ok) return ffgl::FF_FAIL;
  // The variant the parameters ask for now is built with the instance, not on its first
  // frame: the one with the relief slopes a Studio 3D frame makes.
  mainVariants_.program(MainPartsFor(frameworkParams_.read(Params()), frame_.previousStep, true), *this);
  return ffgl::FF_SUCCESS;
}

void FXBase::Clean() {
  mask_.release();
  motion_.release();
  physics_.release();
  reliefSlopes_.release();
  stabiliser_.release();
  memory_.release();
  pointTable_.release();
  debris_.release();
  copyProgram_.release();
  mainVariants_.release();
  scaled_.release();
  fields_.release();
  frameStep_.forgetPrevious();
  perf_->clean();
  // The timer detaches last, mirroring Init, which attaches it first.
  timer_.detach();
}

}  // namespace fx
