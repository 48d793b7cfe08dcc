// tarnfx-render: drives the plug-in headless through plugMain, like a host, over a still, a
// video or a moving cut-out, and writes PNG frames, a video or a contact sheet.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/image_io.h"
#include "host/tools/frame_sink.h"
#include "host/tools/frame_source.h"
#include "host/tools/param_values.h"
#include "host/tools/plugin_session.h"
#include "host/tools/render_jobs.h"
#include "host/tools/render_options.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int fail(const std::string& message, int code = kExitFailure) {
  std::fprintf(stderr, "tarnfx-render: %s\n", message.c_str());
  return code;
}

bool hasExtension(const std::string& path, std::initializer_list<const char*> extensions) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* e : extensions) {
    if (ext == e) return true;
  }
  return false;
}

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The input named on the command line, without the cut-out.
std::unique_ptr<tool::FrameSource> openInput(const tool::RenderOptions& o, std::string* error) {
  if (o.input.empty()) {
    tool::Colour colour;
    if (!tool::parseColour(o.background, colour)) {
      *error = "bad colour \"" + o.background + "\" for --background";
      return nullptr;
    }
    return tool::openColour(colour, o.width, o.height);
  }
  if (tool::isPngPath(o.input)) {
    host::Image picture;
    if (!host::readPng(o.input, picture, error)) return nullptr;
    return tool::openStill(picture, o.width, o.height);
  }
  const tool::VideoSettings video{o.fps, o.seek};
  auto decoded = tool::openVideo(o.input, o.width, o.height, video, error);
  if (!decoded) return nullptr;
  // Other still formats come through ffmpeg as one-frame videos; hold their frame.
  if (hasExtension(o.input, {".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".webp"})) {
    host::Image frame;
    if (!decoded->next(frame, error)) {
      if (error->empty()) *error = "ffmpeg gave no picture from " + o.input;
      return nullptr;
    }
    return tool::holdFrame(std::move(frame));
  }
  return decoded;
}

}  // namespace

int main(int argc, char** argv) {
  tool::RenderOptions o;
  std::string error;
  if (!tool::parseArguments(argc, argv, o, &error)) return fail(error + "\n(tarnfx-render --help shows the usage)", kExitUsage);
  if (o.help) {
    std::fputs(tool::usageText(), stdout);
    return 0;
  }
  const std::string pluginPath = o.plugin.empty() ? tool::defaultPluginPath() : o.plugin;
  for (const std::string& path : {pluginPath, o.input, o.cutout}) {
    if (!path.empty() && !isRegularFile(path)) return fail("no such file: " + path);
  }
  // Offline frames must follow the host time, not the speed of the renderer.
  if (!o.wallClock) setenv("FX_DEMO_CLOCK", "1", 0);

  tool::PluginSession session;
  if (!tool::PluginSession::open(pluginPath, session, &error)) return fail(error);
  if (o.listParams) {
    for (const host::ParamInfo& p : session.params) std::printf("%s\n", tool::describe(p).c_str());
    return 0;
  }

  std::vector<tool::ResolvedParam> fixed;
  for (const tool::Assignment& a : o.sets) {
    tool::ResolvedParam r;
    if (!tool::resolve(session.params, a, r, &error)) return fail(error);
    fixed.push_back(r);
  }
  std::vector<std::vector<tool::ResolvedParam>> varied;
  for (const tool::VariedParam& v : o.vary) {
    varied.emplace_back();
    for (const std::string& value : v.values) {
      tool::ResolvedParam r;
      if (!tool::resolve(session.params, {v.name, value}, r, &error)) return fail(error);
      varied.back().push_back(r);
    }
  }

  auto source = openInput(o, &error);
  if (!source) return fail(error);
  if (!o.cutout.empty()) {
    host::Image cutout;
    if (!host::readPng(o.cutout, cutout, &error)) return fail(error);
    const int frames = o.sheet.empty() ? o.frames : o.warmup + 1;
    source = tool::openCutout(cutout, std::move(source), o.width, o.height, {frames, o.cutoutHeight});
  }

  const std::string target = o.sheet.empty() ? o.output : o.sheet;
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return fail("cannot create the folder " + folder.string() + ": " + ec.message());

  if (!o.sheet.empty()) return tool::renderSheet(session, o, fixed, varied, *source);
  std::unique_ptr<tool::FrameSink> sink =
      tool::isPngPath(o.output) ? tool::openPngFrames(o.output)
                                : tool::openVideoOutput(o.output, {o.width, o.height, o.fps}, &error);
  if (!sink) return fail(error);
  return tool::renderFrames(session, o, fixed, *source, *sink);
}
