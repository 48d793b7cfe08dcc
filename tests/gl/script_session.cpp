#include "script_session.h"

#include <GL/glew.h>

namespace testenv {

ScriptSession::ScriptSession(const host::PluginLibrary& lib) : lib_(lib), scene_(ScriptScene::create()) {
  const host::HostFramebuffer& out = scene_.outputs[0];
  anchor_ = host::PluginInstance::create(lib_, out);
  if (anchor_) {
    const host::InputTexture& in = scene_.inputs[0];
    anchor_->process(&in, out);
    anchor_->setParam("Motion_Mode", 1.0f);
    anchor_->setParam("Render_Scale", 3.0f);
    anchor_->setParam("Material", 1.0f);
    anchor_->setParam("Debris", 1.0f);
    anchor_->process(&in, out);  // debris frame: the debris programs
    anchor_->setParam("Material", 0.0f);
    anchor_->process(&in, out);  // internal render: the plain copy program
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  baselineEnd_ = nextGlNames();
  baseline_ = takeGlCensus(GlNameMarks{}, baselineEnd_);
}

ScriptSession::~ScriptSession() {
  anchor_.reset();
  scene_.release();
}

std::string ScriptSession::run(const std::uint8_t* data, std::size_t size) {
  if (!anchor_) return "the anchor instance could not be made";
  std::string problem;
  HostScript script(lib_, scene_, [&problem](const std::string& p) { problem = p; });
  const GlNameMarks before = nextGlNames();
  script.play(data, size);
  if (!problem.empty()) return problem;
  GlCensus left = takeGlCensus(before, nextGlNames());
  // A program the script's instances compiled stays in the plug-in's program cache for later
  // instances (one per text and context); its stage objects must be gone.
  left.programs = 0;
  if (left != GlCensus{}) return "GL objects left behind by the script: " + left.describe();
  const GlCensus old = takeGlCensus(GlNameMarks{}, baselineEnd_);
  if (old != baseline_) return "GL objects made before the script changed: " + old.describe() + " (were " + baseline_.describe() + ")";
  return {};
}

}  // namespace testenv
