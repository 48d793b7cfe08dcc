#include "bench/bench_env.h"

#include <GL/glew.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "host/host_gl.h"

namespace bench {

std::unique_ptr<host::GlContext> startGl() {
  std::string error;
  auto context = host::GlContext::create(&error);
  if (!context || !context->makeCurrent() || !host::loadHostGl(&error)) {
    std::fprintf(stderr, "tarnfx_bench: no GL context: %s\n", error.c_str());
    return nullptr;
  }
  return context;
}

std::string cutOutPath() { return std::string(TARNFX_SOURCE_DIR) + "/.cache/media/fireman240a.png"; }

std::unique_ptr<host::PluginLibrary> loadPlugin(const std::string& path) {
  std::string error;
  auto lib = host::PluginLibrary::load(path, /*fresh=*/true, &error);
  if (lib && !lib->initialise(&error)) lib.reset();
  if (!lib) std::fprintf(stderr, "tarnfx_bench: %s\n", error.c_str());
  return lib;
}

double loadAverage() {
  std::ifstream in("/proc/loadavg");
  double l = -1;
  in >> l;
  return l;
}

Cost copyMedian(const CopyBaseline& copy, const InputSequence& input, const host::HostFramebuffer& out, int warm,
                int frames) {
  for (int i = 0; i < warm; ++i) copy.draw(input.frame(i), out);
  glFinish();
  std::vector<Cost> times;
  for (int i = 0; i < frames; ++i) {
    const CostMeter meter;
    copy.draw(input.frame(i), out);
    glFinish();
    times.push_back(meter.elapsed());
  }
  return median(times);
}

}  // namespace bench
