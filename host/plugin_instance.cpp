#include "host/plugin_instance.h"

#include <GL/glew.h>

#include <cstring>

namespace host {

namespace {

ffgl::FFGLViewportStruct viewportOf(const DrawTarget& out) {
  return {static_cast<std::uint32_t>(out.x), static_cast<std::uint32_t>(out.y), static_cast<std::uint32_t>(out.width),
          static_cast<std::uint32_t>(out.height)};
}

}  // namespace

std::unique_ptr<PluginInstance> PluginInstance::create(const PluginLibrary& lib, const DrawTarget& out) {
  glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
  glViewport(out.x, out.y, out.width, out.height);
  const ffgl::FFGLViewportStruct vp = viewportOf(out);
  void* handle = lib.callPtr(ffgl::FF_INSTANTIATE_GL, &vp).PointerValue;
  if (!handle || reinterpret_cast<std::uintptr_t>(handle) == ffgl::FF_FAIL) return nullptr;
  std::unique_ptr<PluginInstance> inst(new PluginInstance(lib, handle));
  inst->params_ = lib.queryParameters();
  return inst;
}

PluginInstance::~PluginInstance() { deinstantiate(); }

std::uint32_t PluginInstance::deinstantiate() {
  if (!handle_) return ffgl::FF_FAIL;
  const std::uint32_t r = lib_.call(ffgl::FF_DEINSTANTIATE_GL, 0u, handle_).UIntValue;
  handle_ = nullptr;
  return r;
}

std::uint32_t PluginInstance::setParam(std::uint32_t index, float value) {
  ffgl::SetParameterStruct rec{};
  rec.ParameterNumber = index;
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  rec.NewParameterValue.PointerValue = nullptr;
  rec.NewParameterValue.UIntValue = bits;
  return lib_.callPtr(ffgl::FF_SET_PARAMETER, &rec, handle_).UIntValue;
}

std::uint32_t PluginInstance::setText(std::uint32_t index, const std::string& text) {
  ffgl::SetParameterStruct rec{};
  rec.ParameterNumber = index;
  rec.NewParameterValue.PointerValue = const_cast<char*>(text.c_str());
  return lib_.callPtr(ffgl::FF_SET_PARAMETER, &rec, handle_).UIntValue;
}

bool PluginInstance::setParam(const std::string& name, float value) {
  const int index = PluginLibrary::findParam(params_, name);
  return index >= 0 && setParam(static_cast<std::uint32_t>(index), value) == ffgl::FF_SUCCESS;
}

std::uint32_t PluginInstance::setTime(double seconds) {
  return lib_.callPtr(ffgl::FF_SET_TIME, &seconds, handle_).UIntValue;
}

std::uint32_t PluginInstance::setBeat(float bpm, float barPhase) {
  ffgl::SetBeatinfoStruct rec{bpm, barPhase};
  return lib_.callPtr(ffgl::FF_SET_BEAT_INFO, &rec, handle_).UIntValue;
}

std::uint32_t PluginInstance::resize(const DrawTarget& out) {
  const ffgl::FFGLViewportStruct vp = viewportOf(out);
  return lib_.callPtr(ffgl::FF_RESIZE, &vp, handle_).UIntValue;
}

std::uint32_t PluginInstance::process(const InputTexture* input, const DrawTarget& out, bool clear) {
  glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
  glViewport(out.x, out.y, out.width, out.height);
  if (clear) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  ffgl::FFGLTextureStruct tex{};
  ffgl::FFGLTextureStruct* inputs[1] = {&tex};
  ffgl::ProcessOpenGLStruct frame{};
  frame.HostFBO = out.fbo;
  if (input) {
    tex.Width = static_cast<std::uint32_t>(input->width);
    tex.Height = static_cast<std::uint32_t>(input->height);
    tex.HardwareWidth = static_cast<std::uint32_t>(input->hardwareWidth);
    tex.HardwareHeight = static_cast<std::uint32_t>(input->hardwareHeight);
    tex.Handle = input->name;
    frame.numInputTextures = 1;
    frame.inputTextures = inputs;
  }
  return lib_.callPtr(ffgl::FF_PROCESS_OPENGL, &frame, handle_).UIntValue;
}

}  // namespace host
