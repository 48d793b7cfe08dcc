#pragma once
// The panel beside the output: the plug-in's parameters as hosts show them (groups from code
// 50, display names from code 51, sliders in each parameter's own range, option lists,
// switches, a reset to defaults), the live figures, beat, sizes, presets and recording.
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "host/live/beat_clock.h"
#include "host/live/param_model.h"
#include "host/pass_times.h"

namespace live {

// What the panel shows but does not edit.
struct PanelView {
  std::string pluginName;
  double fps = 0;
  double hostTime = 0;
  long frames = 0;
  const std::deque<float>* gpuMs = nullptr;     // the host's timer, oldest first
  const std::vector<host::PassTime>* passTimes = nullptr;  // the plug-in's last line, if any
  bool recording = false;
  std::string status;  // the last message
};

// What the user asked for in this frame, for the host to carry out.
struct PanelActions {
  bool resetDefaults = false, loadPreset = false, savePreset = false;
  bool screenshot = false, toggleRecording = false, tap = false, applySizes = false;
  std::string presetPath;
  int outputWidth = 0, outputHeight = 0, inputWidth = 0, inputHeight = 0;
};

class Panel {
 public:
  static constexpr int kWidth = 400;
  static constexpr int kMinHeight = 640;

  Panel(int outW, int outH, int inW, int inH);

  // Builds the panel as a window at x = left, full height. Parameter edits go straight into
  // `params`, tempo edits into `beat`.
  PanelActions draw(const PanelView& view, ParamModel& params, BeatClock& beat, float left, float height);
  // Shows sizes changed elsewhere (a script) in the size fields.
  void showSizes(int outW, int outH, int inW, int inH);
  // Where the control of a parameter was drawn last: left, top, right, bottom in window
  // pixels from the top-left corner. False before it was drawn.
  bool controlRect(std::size_t index, std::array<float, 4>& rect) const;

 private:
  void drawFigures(const PanelView& view);
  void drawHostControls(const PanelView& view, BeatClock& beat, PanelActions& actions);
  void drawParameters(ParamModel& params);
  void drawParameter(const host::ParamInfo& p, ParamModel& params);

  std::array<int, 2> output_, input_;
  std::array<char, 512> presetPath_{};
  std::vector<std::array<float, 4>> rects_;
  std::vector<bool> drawn_;
};

}  // namespace live
