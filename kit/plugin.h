#pragma once
// Base of every plug-in instance: parameters, host timing, the main program and the quad,
// and the frame entry that hands each frame to Render.
#include <cstdint>
#include <string>
#include <vector>

#include "kit/ffgl.h"
#include "kit/frame_clock.h"
#include "kit/host_frame.h"
#include "kit/params.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "kit/standard_uniforms.h"

namespace kit {

// What the kit puts ahead of every main program's fragment text, before the parameter
// uniforms: version, output, default uniforms and the input.
extern const char* const kFragmentPrelude;

class Plugin {
 public:
  Plugin() = default;
  virtual ~Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // ---- host-facing operations, called by the dispatcher ----------------------------------
  // Compiles the main program, makes the quad and calls Init. On failure everything made
  // so far is released again (DeInitGL) and the result is FF_FAIL.
  ffgl::FFResult InitGL(const ffgl::FFGLViewportStruct& viewport);
  ffgl::FFResult DeInitGL();
  // One frame: clock, then Render with the decoded record (a record without an input fails
  // there, without drawing). Render makes current and feeds the programs it draws with.
  ffgl::FFResult ProcessOpenGL(const ffgl::ProcessOpenGLStruct* record);
  virtual ffgl::FFResult SetFloatParameter(std::uint32_t index, float value);
  virtual ffgl::FFResult SetTextParameter(std::uint32_t index, const char* text);
  // Every parameter's default, through the setters (text parameters through SetTextParameter).
  void ApplyDefaults();

  void SetTime(double seconds) { clock_.setHostTime(seconds); }
  void SetBeatInfo(float bpm, float barPhase) { clock_.setBeatInfo(bpm, barPhase); }
  void Resize(const ffgl::FFGLViewportStruct& viewport);

  const ParamList& Params() const { return params_; }
  ParamList& Params() { return params_; }
  std::uint32_t MinInputs() const { return minInputs_; }
  std::uint32_t MaxInputs() const { return maxInputs_; }
  const FrameClock& Clock() const { return clock_; }
  const std::string& FragmentShaderText() const { return fragmentText_; }
  // The main program's fragment stage as compiled: header, parameter uniforms, effect text.
  std::string ComposeFragment(const std::string& body) const;
  // The kit's default uniforms and one uniform per parameter, for any program built on
  // ComposeFragment.
  StandardUniforms Uniforms() const {
    return {clock_, params_, static_cast<float>(viewport_.width), static_cast<float>(viewport_.height)};
  }
  // Display text of a parameter's current value (code 7).
  const char* ParameterDisplay(std::uint32_t index);

 protected:
  virtual ffgl::FFResult Init() { return ffgl::FF_SUCCESS; }
  virtual ffgl::FFResult Render(const HostFrame& frame) = 0;
  virtual void Clean() {}
  virtual void Update() {}

  void SetFragmentShader(std::string text) { fragmentText_ = std::move(text); }
  void SetMinInputs(std::uint32_t n) { minInputs_ = n; }
  void SetMaxInputs(std::uint32_t n) { maxInputs_ = n; }
  void AddRangeParam(std::string name, float min, float max, float defaultValue) {
    params_.addRange(std::move(name), min, max, defaultValue);
  }
  void AddOptionParam(std::string name, std::vector<std::string> labels, int defaultIndex) {
    params_.addOption(std::move(name), std::move(labels), defaultIndex);
  }

  Program& MainProgram() { return mainProgram_; }
  const Quad& ScreenQuad() const { return quad_; }
  // Vertex stage of the main program: passes i_uv = quad uv * maxUV.
  static const std::string& MainVertexText();

 private:

  ParamList params_;
  std::string fragmentText_;
  Program mainProgram_;
  Quad quad_;
  FrameClock clock_;
  ffgl::FFGLViewportStruct viewport_{0, 0, 0, 0};
  std::uint32_t minInputs_ = 0;
  std::uint32_t maxInputs_ = 0;
  std::string displayBuffer_;
};

}  // namespace kit
