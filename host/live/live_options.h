#pragma once
// The command line of tarnfx-live.
#include <string>

#include "host/tools/input.h"
#include "host/tools/settings.h"

namespace live {

struct LiveOptions {
  std::string plugin;  // empty: the plug-in built next to the tool
  tool::InputOptions source;
  std::string camera;  // a V4L2 device read through ffmpeg in place of the input
  int cutoutFrames = 90;  // the cut-out's slide starts again after these frames
  tool::SettingsOptions settings;
  int width = 1280, height = 720;     // output: the plug-in's viewport
  int inputWidth = 0, inputHeight = 0;  // 0: the output size
  double fps = 0;       // fixed step: frame n is sent host time n / fps; 0: the wall clock
  double bpm = 120;     // beat info until the tempo is tapped
  std::string script;   // steps to run, one per line
  std::string record;   // an mp4 recorded from the first frame
  double recordFps = 30;
  std::string shots = ".";  // folder of the screenshots and recordings started from the window
  bool passTimes = false;   // FX_PASS_TIMES for the plug-in, its groups in the panel
  bool checkState = false;  // check the GL state contract around every plug-in call
  bool wallClock = false;   // keep the plug-in's own clock instead of the host time
  bool help = false;
};

// The input texture's size: --input-size, else the output size.
int inputWidth(const LiveOptions& o);
int inputHeight(const LiveOptions& o);
// The rate at which a video input is read: the fixed step's, else 30 frames a second.
double inputRate(const LiveOptions& o);

// False with *error set for an unknown option, a bad value or a combination that cannot work.
bool parseLiveArguments(int argc, const char* const* argv, LiveOptions& out, std::string* error);

// The usage text, generated from the options.
std::string liveUsage();

}  // namespace live
