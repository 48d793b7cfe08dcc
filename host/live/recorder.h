#pragma once
// Recording what the window shows of the plug-in's output into an mp4 (through ffmpeg, as
// the render tool writes videos), at a constant frame rate whatever the drawing speed, with
// a caption line in DejaVu Sans at the bottom.
#include <memory>
#include <string>

#include "host/host_gl.h"
#include "host/tools/font.h"
#include "host/tools/frame_sink.h"

namespace live {

class Recorder {
 public:
  // Null with *error set when the encoder cannot start or the size is odd.
  static std::unique_ptr<Recorder> start(const std::string& path, int w, int h, double fps, std::string* error);

  // The output shown from host time `seconds` on: written as many times as the video's rate
  // needs until the next one comes. False with *error set when the encoder failed.
  bool offer(host::Image frame, double seconds, const std::string& caption, std::string* error);
  // Completes the file.
  bool finish(std::string* error);

  const std::string& path() const { return path_; }
  int width() const { return width_; }
  int height() const { return height_; }
  long framesWritten() const { return written_; }

 private:
  Recorder() = default;
  std::unique_ptr<tool::FrameSink> sink_;
  const tool::Font* font_ = nullptr;
  std::string path_;
  int width_ = 0, height_ = 0;
  double fps_ = 30;
  double start_ = 0;
  long written_ = 0;
};

// The caption: a dark band across the bottom with the text in it.
void drawCaption(host::Image& frame, const tool::Font& font, const std::string& text);

}  // namespace live
