#include "host/obs/hosted_effect.h"

#include <cstring>
#include <filesystem>

#include "host/obs/obs_gl_state.h"
#include "kit/ffgl.h"

namespace obsfx {

bool HostedEffect::open(const std::string& path, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = "no such file: " + path;
    return false;
  }
  std::unique_ptr<host::PluginLibrary> library = host::PluginLibrary::load(path, false, error);
  if (!library || !library->initialise(error)) return false;
  const auto* info = static_cast<const ffgl::PluginInfoStruct*>(library->call(ffgl::FF_GET_INFO, 0u).PointerValue);
  if (info->PluginType == ffgl::FF_MIXER) {
    *error = path + " is an FFGL mixer: the filter runs effects and sources";
    return false;
  }
  name_.assign(info->PluginName, strnlen(info->PluginName, sizeof info->PluginName));
  params_ = library->queryParameters();
  library_ = std::move(library);
  return true;
}

void HostedEffect::close(const host::DrawTarget& out) {
  if (instance_) {
    ObsGlState keep(out.fbo, out.width, out.height);
    takeGlErrors();
    instance_->deinstantiate();
    noteErrors();
    instance_.reset();
  }
  library_.reset();
  params_.clear();
  name_.clear();
  size_ = {};
}

bool HostedEffect::prepare(const host::DrawTarget& out, std::string* error) {
  if (instance_ && out.width == size_.width && out.height == size_.height) return true;
  ObsGlState keep(out.fbo, out.width, out.height);
  takeGlErrors();
  if (!instance_) {
    instance_ = host::PluginInstance::create(*library_, out);
  } else {
    instance_->resize(out);
  }
  noteErrors();
  if (!instance_) {
    *error = name_ + " failed to start (code 18)";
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
    *error = name_ + " failed to draw a frame (code 17)";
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
