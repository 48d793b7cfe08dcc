#include "host/obs/hosted_effect.h"

#include "host/obs/obs_gl_state.h"
#include "kit/ffgl.h"

namespace obsfx {

bool HostedEffect::open(const std::string& path, std::string* error) {
  effect_ = loadEffect(path, error);
  return effect_ != nullptr;
}

const std::vector<host::ParamInfo>& HostedEffect::params() const {
  static const std::vector<host::ParamInfo> none;
  return effect_ ? effect_->params : none;
}

const std::string& HostedEffect::name() const {
  static const std::string none;
  return effect_ ? effect_->name : none;
}

void HostedEffect::close(const host::DrawTarget& out) {
  if (instance_) {
    ObsGlState keep(out.fbo, out.width, out.height);
    takeGlErrors();
    instance_->deinstantiate();
    noteErrors();
    instance_.reset();
  }
  effect_.reset();
  size_ = {};
}

bool HostedEffect::prepare(const host::DrawTarget& out, std::string* error) {
  if (instance_ && out.width == size_.width && out.height == size_.height) return true;
  ObsGlState keep(out.fbo, out.width, out.height);
  takeGlErrors();
  if (!instance_) {
    instance_ = host::PluginInstance::create(*effect_->library, out);
  } else {
    instance_->resize(out);
  }
  noteErrors();
  if (!instance_) {
    *error = name() + " failed to start (code 18)";
    return false;
  }
  size_ = out;
  return true;
}

bool HostedEffect::draw(const host::InputTexture& input, const host::DrawTarget& out,
                        const std::vector<ParamValue>& values, double time, std::string* error) {
  ObsGlState keep(out.fbo, out.width, out.height);
  takeGlErrors();
  for (const ParamValue& v : values) send(v);
  instance_->setTime(time);
  instance_->setBeat(static_cast<float>(kBeatsPerMinute), beat_.barPhase(time));
  const std::uint32_t result = instance_->process(&input, out);
  noteErrors();
  if (result != ffgl::FF_SUCCESS) {
    *error = name() + " failed to draw a frame (code 17)";
    return false;
  }
  return true;
}

GLenum HostedEffect::takeErrorLeft() {
  const GLenum e = errorLeft_;
  errorLeft_ = GL_NO_ERROR;
  return e;
}

void HostedEffect::send(const ParamValue& value) {
  if (value.isText) {
    instance_->setText(value.index, value.text);
  } else {
    instance_->setParam(value.index, value.number);
  }
}

void HostedEffect::noteErrors() {
  const GLenum e = takeGlErrors();
  if (errorLeft_ == GL_NO_ERROR) errorLeft_ = e;
}

}  // namespace obsfx
