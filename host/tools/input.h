#pragma once
// The input both tools read: a picture, a video or a plain colour, with a cut-out sliding
// over it when one is given, named by the same command-line options in each tool.
#include <memory>
#include <string>

#include "host/tools/command_line.h"
#include "host/tools/frame_source.h"

namespace tool {

struct InputOptions {
  std::string input;  // PNG, another still ffmpeg reads, or a video; empty: the background colour
  std::string background = "#3c4046";
  std::string cutout;  // PNG with alpha slid across the input
  double cutoutHeight = 0.75;
  double seek = 0;  // start position inside an input video
};

// -i/--input, --background, --cutout, --cutout-height and --seek.
void addInputOptions(CommandLine& cli, InputOptions& o, const std::string& group = "");
// False with *error set for values no input can have.
bool checkInputOptions(const InputOptions& o, std::string* error);

struct InputShape {
  int width = 0, height = 0;  // every frame has this size
  double fps = 30;            // a video's frames are picked at this rate
  int cutoutFrames = 1;       // the cut-out's slide ends at two thirds of these frames
};

// Opens the input; null with *error set when a file is missing or cannot be read. A video
// gives its first frame through the returned source only when asked.
std::unique_ptr<FrameSource> openInput(const InputOptions& o, const InputShape& shape, std::string* error);

// True when `path` names an existing regular file.
bool isRegularFile(const std::string& path);

}  // namespace tool
