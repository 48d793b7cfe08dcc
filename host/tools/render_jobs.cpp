#include "host/tools/render_jobs.h"

#include <GL/glew.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "host/image_io.h"
#include "host/plugin_instance.h"
#include "host/tools/contact_sheet.h"
#include "host/tools/progress.h"

namespace tool {

namespace {

void fail(const std::string& message) { std::fprintf(stderr, "tarnfx-render: %s\n", message.c_str()); }

double hostTime(const RenderOptions& o, int frame) { return o.startTime + frame / o.fps; }

// A fresh instance on `fb` with the parameters applied in order (later ones win).
std::unique_ptr<host::PluginInstance> instantiate(const PluginSession& session, const host::HostFramebuffer& fb,
                                                  const std::vector<const ResolvedParam*>& params) {
  auto inst = host::PluginInstance::create(*session.library, fb);
  if (!inst) {
    fail("the plug-in failed to instantiate (code 18)");
    return nullptr;
  }
  for (const ResolvedParam* p : params) {
    if (inst->setParam(p->index, p->value) != ffgl::FF_SUCCESS) {
      fail("the plug-in refused " + p->label);
      return nullptr;
    }
  }
  return inst;
}

// One host frame: time (code 20) then draw (code 17), finished so the time is the plug-in's.
bool drawFrame(host::PluginInstance& inst, const host::InputTexture& input, const host::HostFramebuffer& fb,
               double seconds, int index) {
  if (inst.setTime(seconds) != ffgl::FF_SUCCESS) {
    fail("the plug-in refused the host time of frame " + std::to_string(index) + " (code 20)");
    return false;
  }
  if (inst.process(&input, fb) != ffgl::FF_SUCCESS) {
    fail("the plug-in failed to draw frame " + std::to_string(index) + " (code 17)");
    return false;
  }
  glFinish();
  return true;
}

// The preset's values, then the --set values.
std::vector<const ResolvedParam*> fixedParams(const Settings& settings) {
  std::vector<const ResolvedParam*> params;
  for (const ResolvedParam& p : settings.preset) params.push_back(&p);
  for (const ResolvedParam& p : settings.sets) params.push_back(&p);
  return params;
}

std::string perFrame(double ms, int frames) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(1);
  s << (frames > 0 ? ms / frames : 0.0);
  return s.str();
}

}  // namespace

int renderFrames(const PluginSession& session, const RenderOptions& o, const Settings& settings, FrameSource& source,
                 FrameSink& sink) {
  auto fb = host::HostFramebuffer::create(o.width, o.height);
  host::InputTexture input;
  const std::vector<const ResolvedParam*> params = fixedParams(settings);
  Stopwatch setup, plugin, io, total;
  total.start();
  setup.start();
  auto inst = instantiate(session, fb, params);
  setup.stop();
  if (!inst) return 1;

  Progress progress(o.frames, !o.quiet);
  double firstFrameMs = 0;
  std::string error;
  host::Image frame;
  int done = 0;
  bool ok = true;
  for (; done < o.frames; ++done) {
    io.start();
    if (!source.next(frame, &error)) {
      io.stop();
      if (!error.empty()) {
        progress.finish();
        fail(error);
        ok = false;
      }
      break;
    }
    if (input.name == 0) {
      input = host::InputTexture::create(frame, o.width, o.height);
    } else {
      input.update(frame);
    }
    io.stop();

    plugin.start();
    const bool drawn = drawFrame(*inst, input, fb, hostTime(o, done), done);
    plugin.stop();
    if (done == 0) firstFrameMs = plugin.totalMs();
    if (!drawn) {
      progress.finish();
      ok = false;
      break;
    }

    io.start();
    const bool written = sink.write(fb.read(), done, &error);
    io.stop();
    if (!written) {
      progress.finish();
      fail(error);
      ok = false;
      break;
    }
    progress.update(done + 1, perFrame(plugin.totalMs(), done + 1) + " ms/frame in the plug-in");
  }
  progress.finish();
  inst.reset();
  input.release();
  fb.release();
  io.start();
  if (!sink.close(&error)) {
    fail(error);
    ok = false;
  }
  io.stop();
  total.stop();
  if (!ok) return 1;
  if (done == 0) {
    fail("the input gave no frame");
    return 1;
  }
  std::printf("tarnfx-render: %d frames %dx%d -> %s%s\n", done, o.width, o.height, o.output.c_str(),
              done < o.frames ? " (the input ended early)" : "");
  std::printf("  per frame: plug-in %s ms (with glFinish), I/O %s ms; total %.1f s\n",
              perFrame(plugin.totalMs(), done).c_str(), perFrame(io.totalMs(), done).c_str(),
              total.totalMs() / 1000.0);
  std::printf("  instantiation %.0f ms, first frame %.0f ms", setup.totalMs(), firstFrameMs);
  if (done > 1) std::printf(", later frames %s ms each", perFrame(plugin.totalMs() - firstFrameMs, done - 1).c_str());
  std::printf(" in the plug-in\n");
  return 0;
}

int renderSheet(const PluginSession& session, const RenderOptions& o, const Settings& settings,
                const std::vector<std::vector<ResolvedParam>>& varied, FrameSource& source) {
  Stopwatch setup, plugin, io, total;
  total.start();
  // Every cell sees the same input frames from a fresh instance.
  std::vector<host::Image> frames;
  std::string error;
  io.start();
  for (int i = 0; i <= o.warmup; ++i) {
    host::Image frame;
    if (!source.next(frame, &error)) break;
    frames.push_back(std::move(frame));
  }
  io.stop();
  if (frames.empty()) {
    fail(error.empty() ? "the input gave no frame" : error);
    return 1;
  }

  std::vector<std::vector<std::string>> axes;
  for (const auto& values : varied) {
    axes.emplace_back();
    for (const ResolvedParam& v : values) axes.back().push_back(v.label);
  }
  std::string title = session.pluginName + "  " + std::to_string(o.width) + "x" + std::to_string(o.height) +
                      "  frame " + std::to_string(o.warmup);
  if (!o.settings.preset.empty()) title += "  preset " + std::filesystem::path(o.settings.preset).filename().string();
  if (o.crop.width > 0) {
    title += "  crop " + std::to_string(o.crop.width) + "x" + std::to_string(o.crop.height) + "+" +
             std::to_string(o.crop.x) + "+" + std::to_string(o.crop.y);
  }
  for (const ResolvedParam& p : settings.sets) title += "  " + p.label;
  const Font* font = Font::labels(&error);
  if (!font) {
    fail(error);
    return 1;
  }
  const bool cut = o.crop.width > 0;
  ContactSheet sheet(*font, title, axes, cut ? o.crop.width : o.width, cut ? o.crop.height : o.height, o.columns);

  auto fb = host::HostFramebuffer::create(o.width, o.height);
  auto input = host::InputTexture::create(frames.front(), o.width, o.height);
  const auto cells = sheet.combinations();
  Progress progress(static_cast<int>(cells.size()), !o.quiet);
  int rendered = 0;
  bool ok = true;
  // The previous cell's instance lives until the next one exists, as when a host swaps
  // instances, so the shared compiled programs are reused instead of compiled per cell.
  std::unique_ptr<host::PluginInstance> previous;
  for (const auto& combination : cells) {
    std::vector<const ResolvedParam*> params = fixedParams(settings);
    for (std::size_t a = 0; a < combination.size(); ++a) {
      params.push_back(&varied[a][static_cast<std::size_t>(combination[a])]);
    }
    setup.start();
    auto inst = instantiate(session, fb, params);
    previous.reset();
    setup.stop();
    if (!inst) {
      ok = false;
      break;
    }
    for (int f = 0; f <= o.warmup && ok; ++f) {
      io.start();
      input.update(frames[std::min(static_cast<std::size_t>(f), frames.size() - 1)]);
      io.stop();
      plugin.start();
      ok = drawFrame(*inst, input, fb, hostTime(o, f), f);
      plugin.stop();
    }
    if (!ok) break;
    io.start();
    sheet.place(combination, cut ? cropped(fb.read(), o.crop) : fb.read());
    io.stop();
    ++rendered;
    progress.update(rendered, "cells");
    previous = std::move(inst);
  }
  previous.reset();
  progress.finish();
  input.release();
  fb.release();
  if (!ok) return 1;
  io.start();
  const bool written = host::writePng(o.sheet, sheet.image(), &error);
  io.stop();
  total.stop();
  if (!written) {
    fail(error);
    return 1;
  }
  const int drawnFrames = rendered * (o.warmup + 1);
  std::printf("tarnfx-render: contact sheet of %d cells (%d frames each) %dx%d -> %s\n", rendered, o.warmup + 1,
              sheet.image().width, sheet.image().height, o.sheet.c_str());
  std::printf("  per frame: plug-in %s ms (with glFinish), I/O %s ms; instantiation %s ms per cell; total %.1f s\n",
              perFrame(plugin.totalMs(), drawnFrames).c_str(), perFrame(io.totalMs(), drawnFrames).c_str(),
              perFrame(setup.totalMs(), rendered).c_str(), total.totalMs() / 1000.0);
  return 0;
}

}  // namespace tool
