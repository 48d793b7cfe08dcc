#pragma once
// Where the input frames come from: a still picture, a video decoded by ffmpeg, a camera, a
// plain colour, or a cut-out subject sliding over one of those. Every frame has the output size;
// pictures of another shape are letterboxed, never stretched.
#include <memory>
#include <string>

#include "host/host_gl.h"
#include "host/tools/colour.h"

namespace tool {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The next frame (premultiplied, bottom-up). False at the end of the input, with *error
  // left empty, or on a failure, with *error set.
  virtual bool next(host::Image& frame, std::string* error) = 0;
  // Ends a next() that waits for its input, from another thread; no frame comes after it.
  virtual void interrupt() {}
};

struct VideoSettings {
  double fps = 30;          // frames are picked from the video at this rate
  double seekSeconds = 0;   // where in the video to start
};

// A PNG (alpha kept, transparent bars), a colour, or a video (black bars).
std::unique_ptr<FrameSource> openStill(const host::Image& picture, int w, int h);
// A frame that is already at the output size, repeated.
std::unique_ptr<FrameSource> holdFrame(host::Image frame);
std::unique_ptr<FrameSource> openColour(const Colour& colour, int w, int h);
std::unique_ptr<FrameSource> openVideo(const std::string& path, int w, int h, const VideoSettings& settings,
                                       std::string* error);
// A V4L2 camera through ffmpeg's v4l2 input, at the camera's own rate (black bars).
std::unique_ptr<FrameSource> openCamera(const std::string& device, int w, int h, std::string* error);

struct CutoutPath {
  int frames = 1;           // length of the render
  double heightShare = 0.75;  // cut-out height as a share of the frame height
};

// The cut-out, scaled to its share of the frame height and standing on the bottom edge,
// slides at constant speed from the left third to the right third of the frame over the
// first two thirds of the frames, then stands still: a start, a steady motion and a sudden
// stop for the motion, physics and inertia fields to follow.
std::unique_ptr<FrameSource> openCutout(const host::Image& cutout, std::unique_ptr<FrameSource> background,
                                        int w, int h, const CutoutPath& path);

// Horizontal position (left edge, pixels) of a cut-out `cutW` wide in frame `index`.
int cutoutLeft(int index, int frames, int cutW, int frameW);

}  // namespace tool
