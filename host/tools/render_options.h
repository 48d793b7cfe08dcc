#pragma once
// The command line of tarnfx-render.
#include <string>
#include <vector>

#include "host/tools/input.h"
#include "host/tools/letterbox.h"
#include "host/tools/param_values.h"
#include "host/tools/settings.h"

namespace tool {

struct VariedParam {
  std::string name;
  std::vector<std::string> values;
};

struct RenderOptions {
  std::string plugin;      // empty: the plug-in built next to the tool
  InputOptions source;
  SettingsOptions settings;
  int width = 1280, height = 720;
  int frames = 30;
  double fps = 30;
  double startTime = 0;    // host time of frame 0
  std::string output;      // PNG pattern or video file
  std::string sheet;       // contact sheet PNG
  std::vector<VariedParam> vary;
  int columns = 0;         // cells in a row of a sheet with one varied parameter; 0: all
  Rect crop;               // the part of each render a sheet's cell shows; width 0: all of it
  int warmup = 8;
  int cutoutFrames = 0;    // frames of the cut-out's slide; 0: the frames rendered
  bool wallClock = false;  // keep the plug-in's wall clock instead of the host time
  bool listParams = false;
  bool tsv = false;        // the parameter list as tab-separated columns
  bool quiet = false;
  bool help = false;
};

// False with *error set for an unknown option, a missing or malformed value, or a
// combination that cannot work (no output, a PNG file name without a frame number for
// several frames, too many varied parameters).
bool parseArguments(int argc, const char* const* argv, RenderOptions& out, std::string* error);

const char* usageText();

}  // namespace tool
