// tarnfx-render: drives the plug-in headless through plugMain, like a host, over a still, a
// video or a moving cut-out, and writes PNG frames, a video or a contact sheet.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/tools/frame_sink.h"
#include "host/tools/input.h"
#include "host/tools/param_values.h"
#include "host/tools/plugin_session.h"
#include "host/tools/render_jobs.h"
#include "host/tools/render_options.h"
#include "host/tools/settings.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int fail(const std::string& message, int code = kExitFailure) {
  std::fprintf(stderr, "tarnfx-render: %s\n", message.c_str());
  return code;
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
  if (!tool::isRegularFile(pluginPath)) return fail("no such file: " + pluginPath);
  // Offline frames must follow the host time, not the speed of the renderer.
  if (!o.wallClock) setenv("FX_DEMO_CLOCK", "1", 0);

  tool::PluginSession session;
  if (!tool::PluginSession::open(pluginPath, session, &error)) return fail(error);
  if (o.listParams) {
    for (const host::ParamInfo& p : session.params) {
      std::printf("%s\n", (o.tsv ? tool::tableRow(p) : tool::describe(p)).c_str());
    }
    return 0;
  }

  tool::Settings settings;
  if (!tool::resolveSettings(o.settings, session.params, session.pluginName, settings, &error)) return fail(error);
  for (const std::string& warning : settings.warnings) std::fprintf(stderr, "tarnfx-render: %s\n", warning.c_str());
  std::vector<std::vector<tool::ResolvedParam>> varied;
  for (const tool::VariedParam& v : o.vary) {
    varied.emplace_back();
    for (const std::string& value : v.values) {
      tool::ResolvedParam r;
      if (!tool::resolve(session.params, {v.name, value}, r, &error)) return fail(error);
      varied.back().push_back(r);
    }
  }

  const int renderedFrames = o.sheet.empty() ? o.frames : o.warmup + 1;
  const int cutoutFrames = o.cutoutFrames > 0 ? o.cutoutFrames : renderedFrames;
  auto source = tool::openInput(o.source, {o.width, o.height, o.fps, cutoutFrames}, &error);
  if (!source) return fail(error);

  const std::string target = o.sheet.empty() ? o.output : o.sheet;
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return fail("cannot create the folder " + folder.string() + ": " + ec.message());

  if (!o.sheet.empty()) return tool::renderSheet(session, o, settings, varied, *source);
  std::unique_ptr<tool::FrameSink> sink =
      tool::isPngPath(o.output) ? tool::openPngFrames(o.output)
                                : tool::openVideoOutput(o.output, {o.width, o.height, o.fps}, &error);
  if (!sink) return fail(error);
  return tool::renderFrames(session, o, settings, *source, *sink);
}
