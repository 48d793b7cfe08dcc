#include "bench/driver_comparison.h"

#include <GL/glew.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "bench/bench_env.h"
#include "bench/plugin_run.h"
#include "bench/setting_comparison.h"

namespace bench {

namespace {

// A frame as its 8-bit values, raw: PNG would go through straight colour and back.
std::string framePath(const std::string& folder, const char* setting, const Size& size, int frame) {
  return folder + "/" + setting + "_" + sizeName(size) + "_" + std::to_string(frame) + ".rgba";
}

bool writeFrame(const std::string& path, const host::Image& img) {
  std::ofstream out(path, std::ios::binary);
  out << img.width << ' ' << img.height << '\n';
  for (float v : img.rgba) out.put(static_cast<char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)));
  return static_cast<bool>(out);
}

bool readFrame(const std::string& path, host::Image* img) {
  std::ifstream in(path, std::ios::binary);
  if (!(in >> img->width >> img->height) || in.get() != '\n' || img->width <= 0 || img->height <= 0) return false;
  img->rgba.resize(static_cast<std::size_t>(img->width) * img->height * 4);
  for (float& v : img->rgba) v = static_cast<float>(static_cast<unsigned char>(in.get())) / 255.0f;
  return static_cast<bool>(in);
}

}  // namespace

int renderComparisonFrames(const Options& o) {
  auto context = startGl();
  if (!context) return 1;
  prepareComparableRuns();
  auto lib = loadPlugin(o.plugin);
  if (!lib) return 1;
  std::printf("  drawing on %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::fflush(stdout);
  for (const Size& size : comparedSizes(o)) {
    host::HostFramebuffer out = host::HostFramebuffer::create(size.w, size.h);
    InputSequence input;
    if (!input.create(size.w, size.h, cutOutPath())) return 1;
    for (const Scenario& s : chosenScenarios(o)) {
      auto run = PluginRun::start(*lib, out, s);
      for (int i = 0; run && i < o.compareFrames; ++i) {
        // A frame that fails leaves no file: the comparison reports the setting as failed.
        if (!run->frame(input, out)) break;
        glFinish();
        if (!writeFrame(framePath(o.renderFramesDir, s.name, size, i), out.read())) return 1;
      }
    }
    input.release();
    out.release();
  }
  return 0;
}

namespace {

// Draws the frames on one driver in a child process; false when it failed.
bool renderOn(const Options& o, const std::string& driverEnv, const std::string& folder) {
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  std::string command = driverEnv + " '" + self + "' --render-frames '" + folder + "' --plugin '" + o.plugin +
                        "' --compare-frames " + std::to_string(o.compareFrames) + " --sizes ";
  for (const Size& size : comparedSizes(o)) command += sizeName(size) + ",";
  if (!o.only.empty()) {
    command += " --scenarios ";
    for (const std::string& name : o.only) command += name + ",";
  }
  return std::system(command.c_str()) == 0;
}

}  // namespace

int runDriverComparison(const Options& o) {
  char folderTemplate[] = "/tmp/tarnfx_drivers_XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (!folder) return 1;
  const std::string a = std::string(folder) + "/a", b = std::string(folder) + "/b";
  std::printf("A/B: %s\n     A = llvmpipe, B = %s\n", o.plugin.c_str(), o.compareDriver.c_str());
  std::fflush(stdout);
  // zink keeps files in a runtime folder, which a CI machine may not have.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string driverB = "env LIBGL_ALWAYS_SOFTWARE=1 MESA_LOADER_DRIVER_OVERRIDE='" + o.compareDriver +
                              "' XDG_RUNTIME_DIR='" + (runtime ? runtime : folder) + "'";
  if (mkdir(a.c_str(), 0755) != 0 || mkdir(b.c_str(), 0755) != 0 ||
      !renderOn(o, "env -u MESA_LOADER_DRIVER_OVERRIDE -u LIBGL_ALWAYS_SOFTWARE", a) || !renderOn(o, driverB, b)) {
    std::fprintf(stderr, "tarnfx_bench: a driver could not draw the frames (pictures in %s)\n", folder);
    return 1;
  }
  std::printf("frames 0..%d of each setting from a fresh instance on each driver, same input, host times\n"
              "(FX_DEMO_CLOCK) and parameters; within: no channel differs by more than 1/255; far: a channel\n"
              "differs by more than %d/255\n",
              o.compareFrames - 1, PictureDiff::kFarLevels);
  std::printf("  %-10s %-10s %6s %12s %12s %9s %12s\n", "size", "setting", "frames", "within 1/255", "far", "max diff",
              "worst frame");
  int status = 0;
  Lowest lowest;
  std::uint64_t far = 0;
  for (const Size& size : comparedSizes(o)) {
    for (const Scenario& s : chosenScenarios(o)) {
      SettingResult r;
      r.ran = true;
      for (int i = 0; i < o.compareFrames && r.ran; ++i) {
        host::Image imgA, imgB;
        r.ran = readFrame(framePath(a, s.name, size, i), &imgA) && readFrame(framePath(b, s.name, size, i), &imgB);
        if (r.ran) r.add(i, std::move(imgA), std::move(imgB));
      }
      if (!r.ran) {
        std::printf("  %-10s %-10s failed: a driver refused the instance or a frame\n", sizeName(size).c_str(), s.name);
        status = 1;
        continue;
      }
      std::printf("  %-10s %-10s %6d %11.4f%% %11.4f%% %9d %6d (%.4f%%)\n", sizeName(size).c_str(), s.name,
                  o.compareFrames, 100.0 * r.total.withinShare(), 100.0 * r.total.farShare(), r.total.maxLevels,
                  r.worst.index, 100.0 * r.worst.diff.withinShare());
      std::fflush(stdout);
      lowest.note(r.total, std::string(s.name) + " at " + sizeName(size));
      far += r.total.far;
      if (!o.compareDump.empty() && r.total.maxLevels > 1) dumpWorst(o.compareDump, s.name, size, r.worst);
    }
  }
  lowest.print();
  std::printf("  pixels further apart than %d/255: %llu   (bar 0)%s\n", PictureDiff::kFarLevels,
              static_cast<unsigned long long>(far), far == 0 ? "" : "  MISSED");
  std::filesystem::remove_all(folder);
  return status;
}

}  // namespace bench
