#pragma once
// Where rendered frames go: numbered PNG files, or a video encoded by ffmpeg.
#include <memory>
#include <string>

#include "host/host_gl.h"

namespace tool {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual bool write(const host::Image& frame, int index, std::string* error) = 0;
  // Completes the output (for a video: waits for the encoder).
  virtual bool close(std::string* error) = 0;
};

// True when `path` names PNG output (by its extension).
bool isPngPath(const std::string& path);

// Expands the one printf-style frame number ("%d", "%04d"; "%%" for a percent sign) in a
// file pattern. A pattern without a number is returned unchanged; false for anything else.
bool expandFramePattern(const std::string& pattern, int index, std::string& out, std::string* error);
bool hasFrameNumber(const std::string& pattern);

// PNG files with straight alpha, named by the pattern.
std::unique_ptr<FrameSink> openPngFrames(const std::string& pattern);

struct VideoOutputSettings {
  int width = 0, height = 0;
  double fps = 30;
};

// H.264 (yuv420p) for every container; the premultiplied frames are shown over black, as a
// host would composite them onto an empty output.
std::unique_ptr<FrameSink> openVideoOutput(const std::string& path, const VideoOutputSettings& settings,
                                           std::string* error);

}  // namespace tool
