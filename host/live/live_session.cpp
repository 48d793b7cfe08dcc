#include "host/live/live_session.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "host/image_io.h"
#include "host/live/layout.h"
#include "host/tools/command_line.h"
#include "host/tools/param_values.h"
#include "host/tools/preset.h"

namespace live {

namespace {

constexpr std::size_t kGpuHistory = 240;      // frames in the panel's plot
constexpr double kCaptionNoteSeconds = 3.0;   // how long a change stays in a recording's caption
constexpr double kFpsWindowSeconds = 0.5;
constexpr int kStateMessages = 10;            // breaches of the GL state reported one by one

double secondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// What a window shows: the colour as drawn (premultiplied over the black clear), opaque.
host::Image opaque(host::Image image) {
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 1.0f;
  return image;
}

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

LiveSession::LiveSession(const LiveOptions& options, const tool::PluginSession& plugin, ParamModel model,
                         ScriptRunner script, Window& window, Gui& gui, std::unique_ptr<LiveInput> input,
                         StderrTap* tap)
    : o_(options),
      plugin_(plugin),
      model_(std::move(model)),
      script_(std::move(script)),
      window_(window),
      gui_(gui),
      input_(std::move(input)),
      tap_(tap),
      beat_(options.bpm),
      panel_(options.width, options.height, inputWidth(options), inputHeight(options)),
      outW_(options.width),
      outH_(options.height),
      inW_(inputWidth(options)),
      inH_(inputHeight(options)),
      inputRate_(inputRate(options)) {}

int LiveSession::run() {
  if (!instantiate()) {
    shutDown();
    return 1;
  }
  start_ = fpsSince_ = std::chrono::steady_clock::now();
  if (!o_.record.empty() && !startRecording(o_.record)) exitCode_ = 1;
  if (exitCode_ == 0) runSteps();  // the steps before the first frame
  while (!quit_ && exitCode_ == 0 && !window_.closeRequested()) {
    window_.pollEvents();
    handleKeys();
    if (quit_ || !drawFrame()) break;
    ++frames_;
    showOutput();
    if (shotWanted_) saveImage(readOutput(), shotPath(".png"));
    shotWanted_ = false;
    updateFigures();
    if (!runSteps()) break;
    drawPanel();
    for (const std::string& path : windowShots_) saveImage(readWindow(), path);
    windowShots_.clear();
    window_.swapBuffers();
  }
  shutDown();
  printSummary();
  if (stateBreaches_ > 0) {
    report("the GL state contract was broken " + std::to_string(stateBreaches_) + " times");
    exitCode_ = 1;
  }
  return exitCode_;
}

void LiveSession::printSummary() const {
  if (frames_ == 0) return;
  const double seconds = secondsBetween(start_, std::chrono::steady_clock::now());
  std::vector<float> gpu(gpuMs_.begin(), gpuMs_.end());
  std::sort(gpu.begin(), gpu.end());
  std::printf("tarnfx-live: %ld frames %dx%d in %.1f s: %.2f frames a second", frames_, outW_, outH_, seconds,
              static_cast<double>(frames_) / seconds);
  if (!gpu.empty()) std::printf(", GPU time of code 17 %.1f ms (median of the last %zu)", gpu[gpu.size() / 2], gpu.size());
  std::printf("\n");
}

bool LiveSession::instantiate() {
  timer_.create();
  output_ = host::HostFramebuffer::create(outW_, outH_);
  instance_ = host::PluginInstance::create(*plugin_.library, outputTarget());
  if (!instance_) {
    report("the plug-in failed to instantiate (code 18)");
    return false;
  }
  checkState("after code 18");
  return true;
}

void LiveSession::shutDown() {
  if (recorder_) stopRecording();
  if (instance_) {
    const host::DrawTarget target = outputTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(target.x, target.y, target.width, target.height);
    instance_->deinstantiate();
    checkState("after code 19");
    instance_.reset();
  }
  texture_.release();
  output_.release();
  timer_.release();
  gui_.release();
}

double LiveSession::clockNow() const {
  if (o_.fps > 0) return static_cast<double>(frames_) / o_.fps;
  return secondsBetween(start_, std::chrono::steady_clock::now());
}

host::DrawTarget LiveSession::outputTarget() const { return output_.target(); }

bool LiveSession::drawFrame() {
  hostTime_ = clockNow();
  bool changed = false;
  std::string error;
  if (!input_->advance(hostTime_, changed, &error)) {
    report("the input failed: " + error);
    exitCode_ = 1;
    return false;
  }
  const host::Image& picture = input_->frame();
  if (texture_.name == 0 || texture_.width != picture.width || texture_.height != picture.height) {
    texture_.release();
    texture_ = host::InputTexture::create(picture, picture.width, picture.height);
  } else if (changed) {
    texture_.update(picture);
  }
  sendChanges(hostTime_);
  instance_->setTime(hostTime_);
  instance_->setBeat(static_cast<float>(beat_.bpm()), beat_.barPhase(hostTime_));

  const host::DrawTarget target = outputTarget();
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  glViewport(target.x, target.y, target.width, target.height);
  checkState("before code 17 (the host's own state)");
  timer_.begin();
  const std::uint32_t result = instance_->process(&texture_, target, true);
  timer_.end();
  checkState("after code 17");
  if (result != ffgl::FF_SUCCESS && !frameFailed_) {
    report("the plug-in failed to draw frame " + std::to_string(frames_) + " (code 17)");
    frameFailed_ = true;
  }
  if (recorder_) {
    std::string caption = plugin_.pluginName;
    char time[32];
    std::snprintf(time, sizeof time, "  %.2f s", hostTime_);
    caption += time;
    if (hostTime_ - lastChangeTime_ < kCaptionNoteSeconds) caption += "  " + lastChange_;
    if (!recorder_->offer(readOutput(), hostTime_, caption, &error)) {
      report("recording stopped: " + error);
      recorder_.reset();
    }
  }
  return true;
}

void LiveSession::showOutput() {
  int w = 0, h = 0;
  window_.framebufferSize(w, h);
  const tool::Rect shown = shownOutput(w, h, panelPixels(), outW_, outH_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, output_.fbo);
  glBlitFramebuffer(0, 0, outW_, outH_, shown.x, shown.y, shown.x + shown.width, shown.y + shown.height,
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

int LiveSession::panelPixels() const {
  return static_cast<int>(std::lround(static_cast<float>(Panel::kWidth) * window_.pixelScale()));
}

void LiveSession::sendChanges(double seconds) {
  const auto changes = model_.takeChanges();
  for (const auto& [index, value] : changes) {
    const host::ParamInfo& p = model_.params()[index];
    const std::string label = tool::shownName(p) + "=" + tool::valueText(p, value);
    if (instance_->setParam(index, value) != ffgl::FF_SUCCESS) report("the plug-in refused " + label);
    if (changes.size() == 1) {
      lastChange_ = label;
      lastChangeTime_ = seconds;
    }
  }
}

void LiveSession::updateFigures() {
  while (const std::optional<double> ms = timer_.collect()) {
    gpuMs_.push_back(static_cast<float>(*ms));
    if (gpuMs_.size() > kGpuHistory) gpuMs_.pop_front();
  }
  if (tap_) {
    if (auto groups = tap_->takePassTimes()) passTimes_ = std::move(*groups);
  }
  ++fpsFrames_;
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = secondsBetween(fpsSince_, now);
  if (elapsed >= kFpsWindowSeconds) {
    fps_ = static_cast<double>(fpsFrames_) / elapsed;
    fpsFrames_ = 0;
    fpsSince_ = now;
  }
}

void LiveSession::drawPanel() {
  // The panel is placed in window units, which a screen that doubles pixels makes half the
  // framebuffer's.
  int w = 0, h = 0;
  window_.framebufferSize(w, h);
  const float scale = window_.pixelScale();
  gui_.newFrame(mouse_);
  PanelView view;
  view.pluginName = plugin_.pluginName;
  view.fps = fps_;
  view.hostTime = hostTime_;
  view.frames = frames_;
  view.gpuMs = &gpuMs_;
  view.passTimes = &passTimes_;
  view.recording = recorder_ != nullptr;
  view.status = status_;
  const float left = static_cast<float>(w) / scale - static_cast<float>(Panel::kWidth);
  const PanelActions actions = panel_.draw(view, model_, beat_, left, static_cast<float>(h) / scale);
  gui_.render();
  // A scripted click: pressed for one frame, released in the next, then the real mouse again.
  if (mouse_ && mouse_->down) {
    mouse_->down = false;
  } else {
    mouse_.reset();
  }
  act(actions);
}

void LiveSession::act(const PanelActions& a) {
  if (a.resetDefaults) {
    model_.resetToDefaults();
    report("parameters back at their defaults");
  }
  if (a.loadPreset) loadPreset(a.presetPath);
  if (a.savePreset) savePreset(a.presetPath);
  shotWanted_ = shotWanted_ || a.screenshot;
  if (a.toggleRecording) recorder_ ? stopRecording() : startRecording(shotPath(".mp4"));
  if (a.tap) beat_.tap(hostTime_);
  if (a.applySizes) {
    if (!tool::validSize(a.outputWidth, a.outputHeight) || !tool::validSize(a.inputWidth, a.inputHeight)) {
      report("sizes run from 1x1 to 16384x16384");
      return;
    }
    if (a.outputWidth != outW_ || a.outputHeight != outH_) setOutputSize(a.outputWidth, a.outputHeight);
    if (a.inputWidth != inW_ || a.inputHeight != inH_) setInputSize(a.inputWidth, a.inputHeight);
  }
}

void LiveSession::handleKeys() {
  for (int key : window_.takeKeys()) {
    if (gui_.wantsKeyboard()) continue;
    switch (key) {
      case GLFW_KEY_S:
        shotWanted_ = true;
        break;
      case GLFW_KEY_R:
        recorder_ ? stopRecording() : startRecording(shotPath(".mp4"));
        break;
      case GLFW_KEY_T:
        beat_.tap(hostTime_);
        break;
      case GLFW_KEY_ESCAPE:
        quit_ = true;
        break;
      default:
        break;
    }
  }
}

bool LiveSession::runSteps() {
  for (const Step& step : script_.due(frames_)) {
    if (!runStep(step)) {
      report("the script stopped at line " + std::to_string(step.line));
      exitCode_ = 1;
      return false;
    }
    if (quit_) break;
  }
  return true;
}

bool LiveSession::runStep(const Step& step) {
  const bool drawn = frames_ > 0;
  auto fail = [this](const std::string& message) {
    report(message);
    return false;
  };
  switch (step.kind) {
    case Step::Kind::Set: {
      tool::Assignment a;
      tool::ResolvedParam r;
      std::string error;
      tool::splitAssignment(step.text, a);
      if (!tool::resolve(model_.params(), a, r, &error)) return fail(error);
      model_.set(r.index, r.value);
      return true;
    }
    case Step::Kind::Load:
      return loadPreset(step.text);
    case Step::Kind::Save:
      return savePreset(step.text);
    case Step::Kind::Screenshot:
      if (!drawn) return fail("nothing is drawn before the first frame: wait 1 first");
      return saveImage(readOutput(), step.text);
    case Step::Kind::WindowShot:
      if (!drawn) return fail("nothing is drawn before the first frame: wait 1 first");
      windowShots_.push_back(step.text);
      return true;
    case Step::Kind::Size:
      setOutputSize(step.count, step.height);
      return true;
    case Step::Kind::InputSize:
      return setInputSize(step.count, step.height);
    case Step::Kind::Record:
      return startRecording(step.text);
    case Step::Kind::Stop:
      return recorder_ ? stopRecording() : fail("stop: nothing is being recorded");
    case Step::Kind::Tap:
      beat_.tap(hostTime_);
      return true;
    case Step::Kind::Click: {
      const int index = tool::findParameter(model_.params(), step.text);
      std::array<float, 4> rect{};
      if (index < 0) return fail("click: unknown parameter \"" + step.text + "\"");
      if (!panel_.controlRect(static_cast<std::size_t>(index), rect)) {
        return fail("click: the panel has not shown " + step.text + " yet");
      }
      mouse_ = MouseOverride{rect[0] + step.share * (rect[2] - rect[0]), 0.5f * (rect[1] + rect[3]), true};
      return true;
    }
    case Step::Kind::Quit:
      quit_ = true;
      return true;
    case Step::Kind::Wait:
      return true;
  }
  return true;
}

host::Image LiveSession::readOutput() const {
  const host::DrawTarget t = outputTarget();
  return opaque(host::readPixels(t.fbo, t.x, t.y, t.width, t.height));
}

host::Image LiveSession::readWindow() const {
  int w = 0, h = 0;
  window_.framebufferSize(w, h);
  return opaque(host::readPixels(0, 0, 0, w, h));
}

bool LiveSession::saveImage(const host::Image& image, const std::string& path) {
  std::string error;
  if (!host::writePng(path, image, &error)) {
    report(error);
    return false;
  }
  report("saved " + path);
  return true;
}

bool LiveSession::loadPreset(const std::string& path) {
  tool::Preset preset;
  std::string error;
  if (!tool::readPreset(path, model_.params(), plugin_.pluginName, preset, &error)) {
    report(error + " (nothing changed)");
    return false;
  }
  for (const std::string& w : preset.warnings) report("preset " + path + ": " + w);
  model_.setAll(preset.values);
  lastChange_ = "preset " + fileName(path);
  lastChangeTime_ = hostTime_;
  report("loaded " + path);
  return true;
}

bool LiveSession::savePreset(const std::string& path) {
  std::string error;
  if (!tool::writePreset(path, model_.params(), plugin_.pluginName, model_.values(), &error)) {
    report(error);
    return false;
  }
  report("saved " + path);
  return true;
}

bool LiveSession::startRecording(const std::string& path) {
  if (recorder_) {
    report("already recording to " + recorder_->path());
    return false;
  }
  std::string error;
  recorder_ = Recorder::start(path, outW_, outH_, o_.fps > 0 ? o_.fps : o_.recordFps, &error);
  if (!recorder_) {
    report("cannot record: " + error);
    return false;
  }
  report("recording to " + path);
  return true;
}

bool LiveSession::stopRecording() {
  std::string error;
  std::unique_ptr<Recorder> recorder = std::move(recorder_);
  if (!recorder->finish(&error)) {
    report("the recording failed: " + error);
    return false;
  }
  report("recorded " + std::to_string(recorder->framesWritten()) + " frames to " + recorder->path());
  return true;
}

void LiveSession::setOutputSize(int w, int h) {
  if (recorder_ && (w != recorder_->width() || h != recorder_->height())) {
    report("the output size changed: the recording ends here");
    stopRecording();
  }
  outW_ = w;
  outH_ = h;
  output_.release();
  output_ = host::HostFramebuffer::create(w, h);
  panel_.showSizes(outW_, outH_, inW_, inH_);
  // The window keeps its size: the new output is scaled into the same room.
  if (instance_->resize(outputTarget()) != ffgl::FF_SUCCESS) report("the plug-in refused the new size (code 23)");
}

bool LiveSession::setInputSize(int w, int h) {
  std::string error;
  input_.reset();  // a camera may be opened once at a time
  input_ = LiveInput::open(o_, w, h, inputRate_, &error);
  if (!input_) {
    report("the input could not be opened at " + std::to_string(w) + "x" + std::to_string(h) + ": " + error);
    quit_ = true;
    exitCode_ = 1;
    return false;
  }
  inW_ = w;
  inH_ = h;
  panel_.showSizes(outW_, outH_, inW_, inH_);
  return true;
}

std::string LiveSession::shotPath(const char* extension) const {
  static int counter = 0;
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  return (std::filesystem::path(o_.shots) / ("tarnfx-live-" + std::string(stamp) + "-" + std::to_string(++counter) +
                                             extension))
      .string();
}

void LiveSession::report(const std::string& message) {
  status_ = message;
  std::fprintf(stderr, "tarnfx-live: %s\n", message.c_str());
}

void LiveSession::checkState(const char* when) {
  if (!o_.checkState) return;
  const host::DrawTarget t = outputTarget();
  const std::string breach = host::checkStateContract(t.fbo, t.x, t.y, t.width, t.height);
  if (breach.empty()) return;
  if (++stateBreaches_ <= kStateMessages) {
    std::fprintf(stderr, "tarnfx-live: GL state %s, frame %ld: %s\n", when, frames_, breach.c_str());
  }
}

}  // namespace live
