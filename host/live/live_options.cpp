#include "host/live/live_options.h"

#include "host/tools/frame_sink.h"

namespace live {

namespace {

constexpr double kRealTimeInputRate = 30;

constexpr char kAbout[] =
    "tarnfx-live: runs an FFGL 2.x effect plug-in in a window over a picture, a video, a sliding\n"
    "cut-out or a camera, with its parameters in a panel as hosts show them.\n"
    "Keys: S screenshot, R record on/off, T tap tempo, Esc quit.\n";

void describe(tool::CommandLine& cli, LiveOptions& o) {
  auto text = [](std::string& field) { return [&field](const std::string& v) { return field = v, true; }; };
  auto real = [](double& field) { return [&field](const std::string& v) { return tool::parseDouble(v, field); }; };
  tool::addInputOptions(cli, o.source, "input");
  cli.option("--camera", text(o.camera), "a V4L2 camera in place of --input", "input", "DEVICE");
  cli.option("--cutout-frames", [&o](const std::string& v) { return tool::parseInt(v, o.cutoutFrames); },
             "frames of one slide of the cut-out before it starts again (90)", "input", "N");
  cli.option("--input-size", [&o](const std::string& v) { return tool::parseSize(v, o.inputWidth, o.inputHeight); },
             "size of the input texture (default: the output's)", "input", "WxH");
  tool::addSettingsOptions(cli, o.settings, "parameters");
  cli.option("--size", [&o](const std::string& v) { return tool::parseSize(v, o.width, o.height); },
             "size of the output, the plug-in's viewport (1280x720)", "output", "WxH");
  cli.option("--record", text(o.record), "record the output into this mp4 from the first frame", "output", "FILE");
  cli.option("--record-fps", real(o.recordFps), "frame rate of recordings (30; with --fps, that rate)", "output", "F");
  cli.option("--shots", text(o.shots), "folder of screenshots and recordings made from the window (.)", "output",
             "FOLDER");
  cli.option("--fps", real(o.fps), "fixed step: frame n gets host time n / F (default: the wall clock)", "timing", "F");
  cli.option("--bpm", real(o.bpm), "tempo of the beat info until one is tapped (120)", "timing", "BPM");
  cli.flag("--wall-clock", o.wallClock, "the plug-in's shader clock follows its own wall clock", "timing");
  cli.option("--script", text(o.script),
             "steps, one a line: set NAME=VALUE, wait N, load/save FILE, screenshot FILE, window-shot FILE,\n"
             "size WxH, input-size WxH, record FILE, stop, tap, click NAME SHARE, quit",
             "automation", "FILE");
  cli.option("--plugin", text(o.plugin), "the plug-in (default: TarnNodeweave.so beside the tool)", "other", "FILE");
  cli.flag("--pass-times", o.passTimes, "set FX_PASS_TIMES for the plug-in and show its pass groups", "other");
  cli.flag("--check-state", o.checkState, "check the GL state around every plug-in call; a breach fails the run",
           "other");
  cli.flag("-h,--help", o.help, "this text", "other");
}

bool checkCombination(const LiveOptions& o, std::string* error) {
  auto fail = [&](const char* message) {
    if (error) *error = message;
    return false;
  };
  if (o.help) return true;
  if (!tool::checkInputOptions(o.source, error)) return false;
  if (!o.camera.empty() && !o.source.input.empty()) return fail("give either --input or --camera, not both");
  if (o.fps < 0) return fail("--fps must be above 0 (or 0 for the wall clock)");
  if (!(o.bpm >= 20 && o.bpm <= 999)) return fail("--bpm must be from 20 to 999");
  if (!(o.recordFps > 0)) return fail("--record-fps must be above 0");
  if (o.cutoutFrames < 2) return fail("--cutout-frames must be at least 2");
  if (!o.record.empty() && tool::isPngPath(o.record)) return fail("--record writes a video (mp4), not PNG");
  return true;
}

}  // namespace

int inputWidth(const LiveOptions& o) { return o.inputWidth > 0 ? o.inputWidth : o.width; }
int inputHeight(const LiveOptions& o) { return o.inputHeight > 0 ? o.inputHeight : o.height; }
double inputRate(const LiveOptions& o) { return o.fps > 0 ? o.fps : kRealTimeInputRate; }

bool parseLiveArguments(int argc, const char* const* argv, LiveOptions& o, std::string* error) {
  tool::CommandLine cli("tarnfx-live", kAbout);
  describe(cli, o);
  return cli.parse(argc, argv, error) && checkCombination(o, error);
}

std::string liveUsage() {
  LiveOptions ignored;
  tool::CommandLine cli("tarnfx-live", kAbout);
  describe(cli, ignored);
  return cli.help();
}

}  // namespace live
