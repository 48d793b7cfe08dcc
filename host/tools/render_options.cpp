#include "host/tools/render_options.h"

#include <sstream>

#include "host/tools/command_line.h"
#include "host/tools/frame_sink.h"

namespace tool {

namespace {

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) items.push_back(item);
  return items;
}

bool checkCombination(const RenderOptions& o, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (o.tsv && !o.listParams) return fail("--tsv only makes sense with --list-params");
  if (o.listParams || o.help) return true;
  if (o.output.empty() && o.sheet.empty()) return fail("nothing to write: give --output or --sheet");
  if (!o.output.empty() && !o.sheet.empty()) return fail("give either --output or --sheet, not both");
  if (!o.sheet.empty() && !isPngPath(o.sheet)) return fail("the contact sheet is a .png file");
  if (!o.sheet.empty() && o.vary.empty()) return fail("a contact sheet needs at least one --vary");
  if (o.vary.size() > 3) return fail("at most three parameters can be varied on a sheet");
  if (!o.vary.empty() && o.sheet.empty()) return fail("--vary only makes sense with --sheet");
  if (o.columns < 0) return fail("--columns cannot be negative");
  if (o.columns > 0 && o.vary.size() != 1) return fail("--columns wraps a sheet with exactly one --vary");
  if (o.crop.width > 0 && o.sheet.empty()) return fail("--crop cuts the cells of a --sheet");
  if (o.crop.x + o.crop.width > o.width || o.crop.y + o.crop.height > o.height) {
    return fail("--crop reaches outside the --size of the render");
  }
  if (o.frames < 1) return fail("--frames must be at least 1");
  if (o.fps <= 0) return fail("--fps must be above 0");
  if (o.warmup < 0) return fail("--warmup cannot be negative");
  if (o.cutoutFrames < 0) return fail("--cutout-frames cannot be negative");
  if (!checkInputOptions(o.source, error)) return false;
  if (!o.output.empty() && isPngPath(o.output)) {
    std::string ignored;
    if (!expandFramePattern(o.output, 0, ignored, error)) return false;
    if (o.frames > 1 && !hasFrameNumber(o.output)) {
      return fail("several frames need a frame number in the file name, e.g. out/frame_%04d.png");
    }
  }
  return true;
}

}  // namespace

bool parseArguments(int argc, const char* const* argv, RenderOptions& o, std::string* error) {
  // The options and their help are listed in usageText().
  CommandLine cli("tarnfx-render", "");
  auto text = [](std::string& field) { return [&field](const std::string& v) { return field = v, true; }; };
  auto real = [](double& field) { return [&field](const std::string& v) { return parseDouble(v, field); }; };
  auto whole = [](int& field) { return [&field](const std::string& v) { return parseInt(v, field); }; };
  cli.option("--plugin", text(o.plugin));
  addInputOptions(cli, o.source);
  addSettingsOptions(cli, o.settings);
  cli.option("--size", [&o](const std::string& v) { return parseSize(v, o.width, o.height); });
  cli.option("--frames", whole(o.frames));
  cli.option("--fps", real(o.fps));
  cli.option("--start", real(o.startTime));
  cli.option("-o,--output", text(o.output));
  cli.option("--sheet", text(o.sheet));
  cli.option(
      "--vary",
      [&o](const std::string& v) {
        Assignment a;
        if (!splitAssignment(v, a)) return false;
        VariedParam p{a.name, splitList(a.value)};
        if (p.values.empty()) return false;
        o.vary.push_back(p);
        return true;
      });
  cli.option("--columns", whole(o.columns));
  cli.option("--crop", [&o](const std::string& v) {
    return parseRegion(v, o.crop.width, o.crop.height, o.crop.x, o.crop.y);
  });
  cli.option("--warmup", whole(o.warmup));
  cli.option("--cutout-frames", whole(o.cutoutFrames));
  cli.flag("--wall-clock", o.wallClock);
  cli.flag("--list-params", o.listParams);
  cli.flag("--tsv", o.tsv);
  cli.flag("-q,--quiet", o.quiet);
  cli.flag("-h,--help", o.help);
  return cli.parse(argc, argv, error) && checkCombination(o, error);
}

const char* usageText() {
  return R"(tarnfx-render: renders an FFGL plug-in headless, talking to it only through plugMain.

usage: tarnfx-render [--input FILE] [--set NAME=VALUE ...] (--output FILE | --sheet FILE.png --vary ...)

input (fitted into the output size, never stretched):
  -i, --input FILE        a PNG (alpha kept) or any video ffmpeg reads; without it the
                          input is the --background colour
  --background COLOUR     #rrggbb, #rrggbbaa, r,g,b[,a] in 0..1, black, white, grey or
                          transparent (default #3c4046)
  --cutout PNG            a cut-out with alpha that slides left to right across the input
                          (the --input file or the --background colour) during the first
                          two thirds of the frames, then stops
  --cutout-height SHARE   its height as a share of the frame height (default 0.75)
  --cutout-frames N       frames of the slide, so the cut-out moves for two thirds of N
                          frames (default: the frames rendered, or a sheet's warm-up + 1)
  --seek SECONDS          start position inside an input video

parameters (by name or display name; option labels or indices for option parameters):
  --set NAME=VALUE        e.g. --set Cell=20 --set Mode=White --set "Volume 3D=0.5"
  --preset FILE           a preset saved by tarnfx-live (JSON, values by parameter name),
                          applied before the --set values
  --list-params           print the plug-in's parameters and exit
  --tsv                   with --list-params: one tab-separated line per parameter (index,
                          name, shown name, range or option labels, default) for scripts

timing and size:
  --size WxH              output size (default 1280x720)
  --frames N              number of frames (default 30)
  --fps F                 frame rate; frame n is sent host time start + n / F (default 30)
  --start SECONDS         host time of the first frame (default 0)
  --wall-clock            let the plug-in's shader clock follow the wall clock instead of
                          the host time (by default FX_DEMO_CLOCK is set for it)

output:
  -o, --output FILE       PNG frames (a pattern such as out/frame_%04d.png; one frame may
                          use a plain name) or a video file (H.264, yuv420p, via ffmpeg)
  --sheet FILE.png        a labelled contact sheet instead of frames: one cell per
                          combination of the varied values, each after the warm-up frames
  --vary NAME=V1,V2,...   a varied parameter: the first gives rows, the second columns,
                          the third sub-columns (at most three)
  --columns N             with one --vary: wrap its values into rows of N cells
  --crop WxH+X+Y          each cell shows only this part of the render (X, Y from its top-left
                          corner): fine detail of a large render at its own pixel size
  --warmup N              frames rendered before each sheet cell is taken (default 8)

other:
  --plugin FILE           the plug-in binary (default: TarnNodeweave.so beside the tool)
  -q, --quiet             no progress bar
  -h, --help              this text
)";
}

}  // namespace tool
