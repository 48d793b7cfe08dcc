// PNG helper for the render tool's tests:
//   render_tool_png make FILE          writes a small picture with a transparent corner
//   render_tool_png check FILE W H     the file is a W x H PNG that is not one flat colour
//   render_tool_png check FILE W H min the same with W x H as the least size
//   render_tool_png letterboxed FILE   a wide picture fitted into a taller frame: clear bars
//                                      above and below, opaque picture in the middle
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/image_io.h"

namespace {

int make(const std::string& path) {
  host::Image img = host::Image::filled(48, 27, 0, 0, 0, 0);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const float a = (x < 12 && y < 9) ? 0.0f : 1.0f;
      float* p = img.at(x, y);
      p[0] = a * static_cast<float>(x) / static_cast<float>(img.width);
      p[1] = a * static_cast<float>(y) / static_cast<float>(img.height);
      p[2] = a * 0.5f;
      p[3] = a;
    }
  }
  std::string error;
  std::error_code ec;
  const auto folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (!host::writePng(path, img, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

int check(const std::string& path, int w, int h, bool atLeast) {
  host::Image img;
  std::string error;
  if (!host::readPng(path, img, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const bool sizeOk = atLeast ? img.width >= w && img.height >= h : img.width == w && img.height == h;
  if (!sizeOk) {
    std::fprintf(stderr, "%s is %dx%d, expected %s%dx%d\n", path.c_str(), img.width, img.height,
                 atLeast ? "at least " : "", w, h);
    return 1;
  }
  const float* first = img.at(0, 0);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const float* p = img.at(x, y);
      for (int c = 0; c < 4; ++c) {
        if (std::abs(p[c] - first[c]) > 2.0f / 255.0f) return 0;
      }
    }
  }
  std::fprintf(stderr, "%s is one flat colour: nothing was drawn\n", path.c_str());
  return 1;
}

int letterboxed(const std::string& path) {
  host::Image img;
  std::string error;
  if (!host::readPng(path, img, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The bars stay clear apart from a pixel of filtering at their inner edge.
  const int bar = img.height / 10;
  for (int x = 0; x < img.width; ++x) {
    for (int y : {0, bar, img.height - 1 - bar, img.height - 1}) {
      if (img.at(x, y)[3] > 1.0f / 255.0f) {
        std::fprintf(stderr, "%s: pixel (%d, %d) should be in a clear bar\n", path.c_str(), x, y);
        return 1;
      }
    }
  }
  for (int x = img.width / 2; x < img.width; ++x) {
    if (img.at(x, img.height / 2)[3] < 0.99f) {
      std::fprintf(stderr, "%s: pixel (%d, %d) should be opaque picture\n", path.c_str(), x, img.height / 2);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 3) return make(argv[2]);
  if (mode == "check" && (argc == 5 || (argc == 6 && std::string(argv[5]) == "min"))) {
    return check(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argc == 6);
  }
  if (mode == "letterboxed" && argc == 3) return letterboxed(argv[2]);
  std::fprintf(stderr, "usage: render_tool_png make FILE | check FILE W H [min] | letterboxed FILE\n");
  return 2;
}
