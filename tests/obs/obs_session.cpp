#include "obs_session.h"

#include <X11/Xlib.h>
#include <graphics/vec4.h>
#include <obs-nix-platform.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "gl_snapshot.h"

namespace obstest {

namespace {

std::mutex logMutex;
std::vector<std::string> logLines, errorLines;

void logHandler(int level, const char* format, va_list args, void*) {
  char line[4096];
  std::vsnprintf(line, sizeof line, format, args);
  std::lock_guard<std::mutex> lock(logMutex);
  logLines.emplace_back(line);
  if (level <= LOG_ERROR) errorLines.emplace_back(line);
  if (level <= LOG_WARNING) std::fprintf(stderr, "obs: %s\n", line);
}

Display* display = nullptr;
VideoSettings videoSettings;

std::mutex tickMutex;
std::condition_variable tickSignal;
std::uint64_t tickCount = 0;

void countTick(void*, float) {
  std::lock_guard<std::mutex> lock(tickMutex);
  ++tickCount;
  tickSignal.notify_all();
}

std::mutex frameMutex;
std::condition_variable frameSignal;
std::uint64_t frameCount = 0;
Picture lastFrame;

void takeFrame(void*, video_data* frame) {
  std::lock_guard<std::mutex> lock(frameMutex);
  lastFrame.width = static_cast<int>(videoSettings.width);
  lastFrame.height = static_cast<int>(videoSettings.height);
  lastFrame.rgba.resize(static_cast<std::size_t>(lastFrame.width) * lastFrame.height * 4);
  for (int y = 0; y < lastFrame.height; ++y) {
    const std::uint8_t* row = frame->data[0] + static_cast<std::size_t>(y) * frame->linesize[0];
    std::uint8_t* out = &lastFrame.rgba[static_cast<std::size_t>(y) * lastFrame.width * 4];
    for (int x = 0; x < lastFrame.width; ++x) {
      out[x * 4 + 0] = row[x * 4 + 2];
      out[x * 4 + 1] = row[x * 4 + 1];
      out[x * 4 + 2] = row[x * 4 + 0];
      out[x * 4 + 3] = row[x * 4 + 3];
    }
  }
  ++frameCount;
  frameSignal.notify_all();
}

}  // namespace

bool startObs(const VideoSettings& video, const std::vector<Module>& modules, std::string* error) {
  base_set_log_handler(logHandler, nullptr);
  display = XOpenDisplay(nullptr);
  if (!display) {
    *error = "no X display (run under xvfb)";
    return false;
  }
  obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
  obs_set_nix_platform_display(display);
  if (!obs_startup("en-US", nullptr, nullptr)) {
    *error = "obs_startup failed";
    return false;
  }
  videoSettings = video;
  obs_video_info ovi = {};
  ovi.graphics_module = "libobs-opengl";
  ovi.fps_num = video.fps;
  ovi.fps_den = 1;
  ovi.base_width = ovi.output_width = video.width;
  ovi.base_height = ovi.output_height = video.height;
  ovi.output_format = VIDEO_FORMAT_BGRA;
  ovi.gpu_conversion = true;
  ovi.colorspace = VIDEO_CS_SRGB;
  ovi.range = VIDEO_RANGE_FULL;
  ovi.scale_type = OBS_SCALE_POINT;
  if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS) {
    *error = "obs_reset_video with libobs-opengl failed";
    return false;
  }
  for (const Module& m : modules) {
    obs_module_t* module = nullptr;
    if (obs_open_module(&module, m.binary.c_str(), m.data.c_str()) != MODULE_SUCCESS || !obs_init_module(module)) {
      *error = "cannot open the OBS module " + m.binary;
      return false;
    }
  }
  obs_add_tick_callback(countTick, nullptr);
  video_scale_info scale = {};
  scale.format = VIDEO_FORMAT_BGRA;
  scale.width = video.width;
  scale.height = video.height;
  scale.range = VIDEO_RANGE_FULL;
  scale.colorspace = VIDEO_CS_SRGB;
  obs_add_raw_video_callback(&scale, takeFrame, nullptr);
  // The tests' own GL calls (state snapshots, object counts) in OBS's context.
  obs_enter_graphics();
  glewExperimental = GL_TRUE;
  const GLenum glew = glewInit();
  obs_leave_graphics();
  if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
    *error = "GLEW could not load the GL entry points in OBS's context";
    return false;
  }
  return true;
}

void stopObs() {
  obs_remove_raw_video_callback(takeFrame, nullptr);
  obs_remove_tick_callback(countTick, nullptr);
  obs_set_output_source(0, nullptr);
  obs_shutdown();
  if (display) XCloseDisplay(display);
  display = nullptr;
}

std::vector<std::string> takeLoggedErrors() {
  std::lock_guard<std::mutex> lock(logMutex);
  std::vector<std::string> out;
  out.swap(errorLines);
  return out;
}

std::vector<std::string> loggedLinesWith(const std::string& text) {
  std::lock_guard<std::mutex> lock(logMutex);
  std::vector<std::string> out;
  for (const std::string& line : logLines) {
    if (line.find(text) != std::string::npos) out.push_back(line);
  }
  return out;
}

obs_source_t* createSource(const char* id, const char* name, const std::string& jsonSettings) {
  obs_data_t* settings = obs_data_create_from_json(jsonSettings.c_str());
  obs_source_t* source = obs_source_create(id, name, settings, nullptr);
  obs_data_release(settings);
  return source;
}

void updateSource(obs_source_t* source, const std::string& jsonSettings) {
  obs_data_t* settings = obs_data_create_from_json(jsonSettings.c_str());
  obs_source_update(source, settings);
  obs_data_release(settings);
}

OutputTap::OutputTap() = default;
OutputTap::~OutputTap() = default;

Picture OutputTap::next(int frames) {
  std::unique_lock<std::mutex> lock(frameMutex);
  const std::uint64_t wanted = frameCount + static_cast<std::uint64_t>(frames);
  const auto patience = std::chrono::seconds(5) + std::chrono::milliseconds(2000 * frames / videoSettings.fps);
  if (!frameSignal.wait_for(lock, patience, [&] { return frameCount >= wanted; })) return {};
  return lastFrame;
}

Picture renderSource(obs_source_t* source, std::string* stateChanges) {
  Picture picture;
  obs_enter_graphics();
  const std::uint32_t w = obs_source_get_width(source), h = obs_source_get_height(source);
  gs_texrender_t* target = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
  gs_stagesurf_t* stage = gs_stagesurface_create(w, h, GS_RGBA);
  if (w && h && gs_texrender_begin(target, w, h)) {
    vec4 clear;
    vec4_zero(&clear);
    gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
    gs_ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -100.0f, 100.0f);
    const GlSnapshot before = GlSnapshot::take();
    obs_source_video_render(source);
    if (stateChanges) *stateChanges = before.differences(GlSnapshot::take());
    gs_texrender_end(target);
    gs_stage_texture(stage, gs_texrender_get_texture(target));
    std::uint8_t* data = nullptr;
    std::uint32_t linesize = 0;
    if (gs_stagesurface_map(stage, &data, &linesize)) {
      picture.width = static_cast<int>(w);
      picture.height = static_cast<int>(h);
      picture.rgba.resize(static_cast<std::size_t>(w) * h * 4);
      for (std::uint32_t y = 0; y < h; ++y) std::memcpy(&picture.rgba[y * w * 4], data + y * linesize, w * 4);
      gs_stagesurface_unmap(stage);
    }
  }
  gs_stagesurface_destroy(stage);
  gs_texrender_destroy(target);
  obs_leave_graphics();
  return picture;
}

void waitTicks(int ticks) {
  std::unique_lock<std::mutex> lock(tickMutex);
  // One more than asked: the tick in progress may have passed the source already.
  const std::uint64_t wanted = tickCount + static_cast<std::uint64_t>(ticks) + 1;
  tickSignal.wait_for(lock, std::chrono::seconds(10), [&] { return tickCount >= wanted; });
}

}  // namespace obstest
