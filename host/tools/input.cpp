#include "host/tools/input.h"

#include <cctype>
#include <filesystem>
#include <initializer_list>

#include "host/image_io.h"
#include "host/tools/colour.h"
#include "host/tools/frame_sink.h"

namespace tool {

namespace {

bool hasExtension(const std::string& path, std::initializer_list<const char*> extensions) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* e : extensions) {
    if (ext == e) return true;
  }
  return false;
}

// The input named on the command line, without the cut-out.
std::unique_ptr<FrameSource> openPicture(const InputOptions& o, const InputShape& shape, std::string* error) {
  if (o.input.empty()) {
    Colour colour;
    if (!parseColour(o.background, colour)) {
      *error = "bad colour \"" + o.background + "\" for --background";
      return nullptr;
    }
    return openColour(colour, shape.width, shape.height);
  }
  if (isPngPath(o.input)) {
    host::Image picture;
    if (!host::readPng(o.input, picture, error)) return nullptr;
    return openStill(picture, shape.width, shape.height);
  }
  const VideoSettings video{shape.fps, o.seek};
  auto decoded = openVideo(o.input, shape.width, shape.height, video, error);
  if (!decoded) return nullptr;
  // Other still formats come through ffmpeg as one-frame videos; hold their frame.
  if (hasExtension(o.input, {".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".webp"})) {
    host::Image frame;
    if (!decoded->next(frame, error)) {
      if (error->empty()) *error = "ffmpeg gave no picture from " + o.input;
      return nullptr;
    }
    return holdFrame(std::move(frame));
  }
  return decoded;
}

}  // namespace

void addInputOptions(CommandLine& cli, InputOptions& o, const std::string& group) {
  auto text = [](std::string& field) { return [&field](const std::string& v) { return field = v, true; }; };
  auto real = [](double& field) { return [&field](const std::string& v) { return parseDouble(v, field); }; };
  cli.option("-i,--input", text(o.input), "a PNG (alpha kept), another still, or a video", group, "FILE");
  cli.option("--background", text(o.background),
             "colour without --input: #rrggbb[aa], r,g,b[,a], black, white, grey, transparent", group, "COLOUR");
  cli.option("--cutout", text(o.cutout), "a PNG cut-out (alpha) sliding across the input", group, "FILE");
  cli.option("--cutout-height", real(o.cutoutHeight), "its height as a share of the frame's (0.75)", group, "SHARE");
  cli.option("--seek", real(o.seek), "start position inside an input video", group, "SECONDS");
}

bool checkInputOptions(const InputOptions& o, std::string* error) {
  const char* problem = nullptr;
  if (o.seek < 0) problem = "--seek cannot be negative";
  if (!(o.cutoutHeight > 0 && o.cutoutHeight <= 1)) problem = "--cutout-height is a share of the frame: above 0, at most 1";
  if (problem && error) *error = problem;
  return problem == nullptr;
}

std::unique_ptr<FrameSource> openInput(const InputOptions& o, const InputShape& shape, std::string* error) {
  for (const std::string& path : {o.input, o.cutout}) {
    if (!path.empty() && !isRegularFile(path)) {
      *error = "no such file: " + path;
      return nullptr;
    }
  }
  auto source = openPicture(o, shape, error);
  if (!source || o.cutout.empty()) return source;
  host::Image cutout;
  if (!host::readPng(o.cutout, cutout, error)) return nullptr;
  return openCutout(cutout, std::move(source), shape.width, shape.height, {shape.cutoutFrames, o.cutoutHeight});
}

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace tool
