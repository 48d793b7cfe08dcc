#include "kit/plugin.h"

#include <cmath>
#include <cstdio>

#include "kit/gl.h"

namespace kit {

const std::string& Plugin::MainVertexText() {
  static const std::string text =
      "#version 410 core\n"
      "layout(location = 0) in vec4 vPosition;\n"
      "layout(location = 1) in vec2 vUV;\n"
      "uniform vec2 maxUV;\n"
      "out vec2 i_uv;\n"
      "void main()\n"
      "{\n"
      "    gl_Position = vPosition;\n"
      "    i_uv = vUV * maxUV;\n"
      "}\n";
  return text;
}

namespace {

// An input name the host deleted, or never made, is no texture: binding it would leave an
// error in the host's GL error state, and there is nothing to draw from.
bool sampleable(const HostFrame& frame) { return frame.inputTexture == 0 || glIsTexture(frame.inputTexture); }

}  // namespace

const char* const kFragmentPrelude =
    "#version 410 core\n"
    "out vec4 fragColor;\n"
    "uniform vec2 resolution;\n"
    "uniform float time;\n"
    "uniform float deltaTime;\n"
    "uniform int frame;\n"
    "uniform float bpm;\n"
    "uniform float phase;\n"
    "in vec2 i_uv;\n"
    "uniform sampler2D inputTexture;\n";

std::string Plugin::ComposeFragment(const std::string& body) const {
  std::string text = kFragmentPrelude;
  for (const Param& p : params_.all()) {
    text += p.isBool() ? "uniform bool " : "uniform float ";
    text += p.name;
    text += ";\n";
  }
  text += body;
  return text;
}

ffgl::FFResult Plugin::InitGL(const ffgl::FFGLViewportStruct& viewport) {
  if (!mainProgram_.compile(MainVertexText(), ComposeFragment(fragmentText_)) || !quad_.create() ||
      Init() != ffgl::FF_SUCCESS) {
    DeInitGL();
    return ffgl::FF_FAIL;
  }
  viewport_ = viewport;
  return ffgl::FF_SUCCESS;
}

ffgl::FFResult Plugin::DeInitGL() {
  mainProgram_.release();
  quad_.release();
  Clean();
  return ffgl::FF_SUCCESS;
}

ffgl::FFResult Plugin::ProcessOpenGL(const ffgl::ProcessOpenGLStruct* record) {
  clock_.update();
  Update();
  const std::optional<HostFrame> frame = decodeHostFrame(record, viewport_);
  const ffgl::FFResult result = frame && sampleable(*frame) ? Render(*frame) : ffgl::FF_FAIL;
  // Event parameters are one-shot triggers: they fire for one frame.
  for (Param& p : params_.all()) {
    if (p.type == ffgl::FF_TYPE_EVENT) p.value = 0.0f;
  }
  glUseProgram(0);
  return result;
}

ffgl::FFResult Plugin::SetFloatParameter(std::uint32_t index, float value) { return params_.setFloat(index, value); }

ffgl::FFResult Plugin::SetTextParameter(std::uint32_t index, const char* text) { return params_.setText(index, text); }

void Plugin::ApplyDefaults() {
  for (std::uint32_t i = 0; i < params_.size(); ++i) {
    const Param& p = params_.at(i);
    if (p.isText()) {
      SetTextParameter(i, p.text.c_str());
    } else {
      SetFloatParameter(i, p.defaultValue);
    }
  }
}

void Plugin::Resize(const ffgl::FFGLViewportStruct& viewport) { viewport_ = viewport; }

const char* Plugin::ParameterDisplay(std::uint32_t index) {
  if (!params_.valid(index)) return nullptr;
  const Param& p = params_.at(index);
  if (p.isText()) {
    displayBuffer_ = p.text;
  } else if (p.isOption()) {
    const long i = std::lround(p.value);
    displayBuffer_ = (i >= 0 && static_cast<std::size_t>(i) < p.options.size()) ? p.options[static_cast<std::size_t>(i)] : "";
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(p.value));
    displayBuffer_ = buf;
  }
  return displayBuffer_.c_str();
}

}  // namespace kit
