#pragma once
// OBS Studio run headless for the filter's tests, as a frontend runs it: libobs on an X11
// display through EGL (this OBS build has no GLX), video reset with libobs-opengl, the modules
// the tests use opened one by one (obs_load_all_modules aborts without the frontend's Qt), and
// pictures read back two ways: frames of OBS's own output through a raw video callback, and a
// source drawn on demand the way a screenshot is taken.
#include <obs.h>

#include <cstdint>
#include <string>
#include <vector>

namespace obstest {

// 8-bit RGBA, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

struct VideoSettings {
  std::uint32_t width = 320, height = 180;
  std::uint32_t fps = 10;
};

struct Module {
  std::string binary, data;
};

// Starts OBS for the process and opens `modules`. False with the reason.
bool startObs(const VideoSettings& video, const std::vector<Module>& modules, std::string* error);
void stopObs();

// Every OBS log line at LOG_ERROR since the last call, then forgets them.
std::vector<std::string> takeLoggedErrors();
// Every OBS log line containing `text` so far.
std::vector<std::string> loggedLinesWith(const std::string& text);

// An OBS object reference that is released with the holder.
class SourceRef {
 public:
  SourceRef() = default;
  explicit SourceRef(obs_source_t* s) : source_(s) {}
  ~SourceRef() { obs_source_release(source_); }
  SourceRef(const SourceRef&) = delete;
  SourceRef& operator=(const SourceRef&) = delete;
  obs_source_t* get() const { return source_; }
  explicit operator bool() const { return source_ != nullptr; }

 private:
  obs_source_t* source_ = nullptr;
};

// A source of type `id` with settings given as JSON.
obs_source_t* createSource(const char* id, const char* name, const std::string& jsonSettings);
// Sets settings on a source as the properties dialog does (obs_source_update).
void updateSource(obs_source_t* source, const std::string& jsonSettings);

// Frames of OBS's output channel 0 as a raw video callback receives them (BGRA, turned RGBA).
class OutputTap {
 public:
  OutputTap();
  ~OutputTap();
  OutputTap(const OutputTap&) = delete;
  OutputTap& operator=(const OutputTap&) = delete;
  // Waits until `frames` more frames came out and returns the last; an empty picture when
  // none came within the time OBS would need at its frame rate, and some.
  Picture next(int frames = 1);
};

// Draws `source` the way a scene or a screenshot does, into a texture of the source's size,
// and reads it back. With `stateChanges`, what of the GL state OBS relies on differs after the
// source's draw from before it (empty when nothing does).
Picture renderSource(obs_source_t* source, std::string* stateChanges = nullptr);

// Waits until OBS's graphics thread has ticked every source `ticks` more times.
void waitTicks(int ticks);

}  // namespace obstest
