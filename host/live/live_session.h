#pragma once
// The live host at work: each frame the plug-in draws into the host's output framebuffer at
// the output size as real hosts call it (changed values through code 8, time 20, beat 38,
// then 17); the window shows that output scaled into the room beside the panel. Scripts,
// keys and the panel's buttons act between frames.
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/live/beat_clock.h"
#include "host/live/gpu_timer.h"
#include "host/live/gui.h"
#include "host/live/live_input.h"
#include "host/live/live_options.h"
#include "host/live/panel.h"
#include "host/live/param_model.h"
#include "host/live/recorder.h"
#include "host/live/script.h"
#include "host/live/stderr_tap.h"
#include "host/live/window.h"
#include "host/plugin_instance.h"
#include "host/tools/plugin_session.h"

namespace live {

class LiveSession {
 public:
  // `tap` is null when the plug-in's pass times are not caught.
  LiveSession(const LiveOptions& options, const tool::PluginSession& plugin, ParamModel model, ScriptRunner script,
              Window& window, Gui& gui, std::unique_ptr<LiveInput> input, StderrTap* tap);

  // Instantiates the plug-in (code 18) and runs until the window closes or a script quits;
  // the instance is gone (code 19) and the host's GL objects freed on return. The process's
  // exit code: 0, or 1 after a failed step, a failed instantiation or a broken GL state.
  int run();

 private:
  bool instantiate();
  void shutDown();
  // Frames, frame rate and the plug-in's GPU time, on standard output.
  void printSummary() const;
  double clockNow() const;
  host::DrawTarget outputTarget() const;
  bool drawFrame();
  // The output, scaled to fit beside the panel and centred, over black.
  void showOutput();
  int panelPixels() const;
  void sendChanges(double seconds);
  void updateFigures();
  void drawPanel();
  void handleKeys();
  bool runSteps();
  bool runStep(const Step& step);
  void act(const PanelActions& actions);

  // What the window shows of the output, opaque as it is seen.
  host::Image readOutput() const;
  host::Image readWindow() const;
  bool saveImage(const host::Image& image, const std::string& path);
  bool loadPreset(const std::string& path);
  bool savePreset(const std::string& path);
  bool startRecording(const std::string& path);
  bool stopRecording();
  void setOutputSize(int w, int h);
  bool setInputSize(int w, int h);
  std::string shotPath(const char* extension) const;
  void report(const std::string& message);
  void checkState(const char* when);

  const LiveOptions& o_;
  const tool::PluginSession& plugin_;
  ParamModel model_;
  ScriptRunner script_;
  Window& window_;
  Gui& gui_;
  std::unique_ptr<LiveInput> input_;
  StderrTap* tap_;
  BeatClock beat_;
  Panel panel_;
  GpuTimer timer_;
  std::unique_ptr<host::PluginInstance> instance_;
  host::HostFramebuffer output_;
  host::InputTexture texture_;
  std::unique_ptr<Recorder> recorder_;

  int outW_, outH_, inW_, inH_;
  double inputRate_;
  long frames_ = 0;
  double hostTime_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::deque<float> gpuMs_;
  std::vector<host::PassTime> passTimes_;
  double fps_ = 0;
  std::chrono::steady_clock::time_point fpsSince_;
  long fpsFrames_ = 0;
  std::string status_;
  std::string lastChange_;
  double lastChangeTime_ = -1e9;
  std::optional<MouseOverride> mouse_;
  bool releaseMouse_ = false;
  std::vector<std::string> windowShots_;
  bool shotWanted_ = false;  // a screenshot taken after the next frame is drawn
  bool quit_ = false;
  bool frameFailed_ = false;
  int exitCode_ = 0;
  int stateBreaches_ = 0;
};

}  // namespace live
