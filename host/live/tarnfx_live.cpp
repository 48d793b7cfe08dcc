// tarnfx-live: a windowed host for FFGL 2.x effect plug-ins. It loads the plug-in through
// plugMain, shows its parameters in a panel and draws it each frame into the window.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/gl_context.h"
#include "host/live/gui.h"
#include "host/live/layout.h"
#include "host/live/live_input.h"
#include "host/live/live_options.h"
#include "host/live/live_session.h"
#include "host/live/panel.h"
#include "host/live/param_model.h"
#include "host/live/script.h"
#include "host/live/stderr_tap.h"
#include "host/live/window.h"
#include "host/tools/input.h"
#include "host/tools/plugin_session.h"
#include "host/tools/settings.h"
#include "kit/ffgl.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int fail(const std::string& message, int code = kExitFailure) {
  std::fprintf(stderr, "tarnfx-live: %s\n", message.c_str());
  return code;
}

// The values the panel starts with: the defaults, the preset, then each --set.
bool startingModel(const live::LiveOptions& o, const tool::PluginSession& plugin, live::ParamModel& model,
                   std::string* error) {
  tool::Settings settings;
  if (!tool::resolveSettings(o.settings, plugin.params, plugin.pluginName, settings, error)) return false;
  for (const std::string& warning : settings.warnings) std::fprintf(stderr, "tarnfx-live: %s\n", warning.c_str());
  for (const auto* list : {&settings.preset, &settings.sets}) {
    for (const tool::ResolvedParam& r : *list) model.set(r.index, r.value);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  live::LiveOptions o;
  std::string error;
  if (!live::parseLiveArguments(argc, argv, o, &error)) {
    return fail(error + "\n(tarnfx-live --help shows the usage)", kExitUsage);
  }
  if (o.help) {
    std::fputs(live::liveUsage().c_str(), stdout);
    return 0;
  }
  std::vector<live::Step> steps;
  if (!o.script.empty() && !live::readScript(o.script, steps, &error)) return fail(error);
  const std::string pluginPath = o.plugin.empty() ? tool::defaultPluginPath() : o.plugin;
  if (!tool::isRegularFile(pluginPath)) return fail("no such file: " + pluginPath);

  // The shader clock follows the host time, as it does in the render tool; the pass timer
  // is read when the library loads.
  if (!o.wallClock) setenv("FX_DEMO_CLOCK", "1", 0);
  if (o.passTimes) setenv("FX_PASS_TIMES", "1", 1);
  std::unique_ptr<live::StderrTap> tap;
  if (std::getenv("FX_PASS_TIMES")) {
    tap = std::make_unique<live::StderrTap>();
    if (!tap->start()) tap.reset();
  }

  tool::PluginSession plugin;
  if (!tool::PluginSession::load(pluginPath, plugin, &error)) return fail(error);
  live::ParamModel model(plugin.params);
  if (!startingModel(o, plugin, model, &error)) return fail(error);
  auto input = live::LiveInput::open(o, live::inputWidth(o), live::inputHeight(o), live::inputRate(o), &error);
  if (!input) return fail(error);

  const auto size = live::windowSizeFor(o.width, o.height, live::Panel::kWidth, live::Panel::kMinHeight);
  auto window = live::Window::open("tarnfx-live: " + plugin.pluginName, size[0], size[1], &error);
  if (!window) return fail(error);
  if (!host::loadHostGl(&error)) return fail(error);
  auto gui = live::Gui::create(window->handle(), &error);
  if (!gui) return fail(error);

  live::LiveSession session(o, plugin, std::move(model), live::ScriptRunner(std::move(steps)), *window, *gui,
                            std::move(input), tap.get());
  const int code = session.run();
  plugin.library->call(ffgl::FF_DEINITIALISE, 0u);
  return code;
}
