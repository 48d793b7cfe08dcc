// PNG helper for the live host's tests:
//   live_host_frames compare ACTUAL EXPECTED BACKGROUND
//       a frame the live host drew against the same frame drawn by tarnfx-render, by the
//       statistics the reference comparison uses; BACKGROUND is tarnfx-render's frame with
//       Density 0 (no network), which tells where the network is. On failure ACTUAL.diff.png
//       shows the largest channel difference, four times amplified.
//   live_host_frames differ A B
//       the two frames differ visibly (more than 1 % of pixels by more than 8/255)
//   live_host_frames same A B
//       the two frames are the same picture (every channel within 2/255)
//   live_host_frames shown WINDOW OUTPUT PANEL_WIDTH
//       the window shot shows the output shot scaled to fill the area left of the panel in
//       one direction, centred, its aspect ratio kept, black around it; the picture is the
//       output magnified with bilinear filtering
// Frames are compared as a window shows them: premultiplied colour over black, opaque.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/image_io.h"
#include "reference/nodeweave_reference.h"

namespace {

constexpr float kVisible = 8.0f / 255.0f;
constexpr float kAnyNetwork = 1.0f / 255.0f;
constexpr float kSame = 2.0f / 255.0f;
// Placing the scaled output on whole pixels moves it by up to half a window pixel from the
// exact scaling the check samples, which changes the rims of sharp lines.
constexpr double kMagnifiedOff = 0.02;

bool load(const std::string& path, ref::FloatImage& out) {
  host::Image img;
  std::string error;
  if (!host::readPng(path, img, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  out.width = img.width;
  out.height = img.height;
  out.rgba = img.rgba;
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 1.0f;
  return true;
}

float largestDifference(const float* a, const float* b) {
  float m = 0.0f;
  for (int c = 0; c < 4; ++c) m = std::max(m, std::fabs(a[c] - b[c]));
  return m;
}

void writeDiff(const ref::FloatImage& a, const ref::FloatImage& b, const std::string& path) {
  host::Image d = host::Image::filled(a.width, a.height, 0, 0, 0, 1);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      float* p = d.at(x, y);
      p[0] = p[1] = p[2] = std::min(1.0f, 4.0f * largestDifference(a.at(x, y), b.at(x, y)));
    }
  std::string error;
  host::writePng(path, d, &error);
}

int compare(const std::string& actualPath, const std::string& expectedPath, const std::string& backgroundPath) {
  ref::FloatImage actual;
  ref::NodeweaveFrame expected;
  if (!load(actualPath, actual) || !load(expectedPath, expected.color) || !load(backgroundPath, expected.background)) {
    return 1;
  }
  if (expected.background.width != expected.color.width || expected.background.height != expected.color.height) {
    std::fprintf(stderr, "%s and %s differ in size\n", expectedPath.c_str(), backgroundPath.c_str());
    return 1;
  }
  const std::size_t pixels = static_cast<std::size_t>(expected.color.width) * expected.color.height;
  expected.network.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const float d = largestDifference(&expected.color.rgba[i * 4], &expected.background.rgba[i * 4]);
    expected.network[i] = d > kAnyNetwork ? d : 0.0f;
  }
  const ref::FrameComparison r = ref::compareNetworkFrames(actual, expected);
  std::printf("%s: background match %.2f%% of %zu pixels, network %.3f%% vs %.3f%%, gross %.3f%%\n",
              actualPath.c_str(), 100.0 * r.quietMatchShare, r.quietPixels, 100.0 * r.actualNetworkShare,
              100.0 * r.expectedNetworkShare, 100.0 * r.grossDiffShare);
  if (r.ok()) return 0;
  std::fprintf(stderr, "%s differs from %s:\n%s", actualPath.c_str(), expectedPath.c_str(), r.failures.c_str());
  if (actual.width == expected.color.width && actual.height == expected.color.height) {
    writeDiff(actual, expected.color, actualPath + ".diff.png");
  }
  return 1;
}

int differ(const std::string& aPath, const std::string& bPath) {
  ref::FloatImage a, b;
  if (!load(aPath, a) || !load(bPath, b)) return 1;
  if (a.width != b.width || a.height != b.height) return 0;
  std::size_t visible = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    if (largestDifference(&a.rgba[i], &b.rgba[i]) > kVisible) ++visible;
  }
  const double share = static_cast<double>(visible) / static_cast<double>(a.rgba.size() / 4);
  std::printf("%s and %s: %.2f%% of pixels differ visibly\n", aPath.c_str(), bPath.c_str(), 100.0 * share);
  return share > 0.01 ? 0 : 1;
}

int same(const std::string& aPath, const std::string& bPath) {
  ref::FloatImage a, b;
  if (!load(aPath, a) || !load(bPath, b)) return 1;
  if (a.width != b.width || a.height != b.height) return 1;
  std::size_t off = 0;
  float largest = 0.0f;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    const float d = largestDifference(&a.rgba[i], &b.rgba[i]);
    largest = std::max(largest, d);
    if (d > kSame) ++off;
  }
  std::printf("%s and %s: %zu pixels differ, by %.1f/255 at most\n", aPath.c_str(), bPath.c_str(), off,
              largest * 255.0f);
  return off == 0 ? 0 : 1;
}

// Bilinear sample at texel coordinates (texel centres at whole numbers), clamped at the edges.
void bilinear(const ref::FloatImage& img, float x, float y, float out[4]) {
  x = std::clamp(x, 0.0f, static_cast<float>(img.width - 1));
  y = std::clamp(y, 0.0f, static_cast<float>(img.height - 1));
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, img.width - 1), y1 = std::min(y0 + 1, img.height - 1);
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  for (int c = 0; c < 4; ++c) {
    const float bottom = img.at(x0, y0)[c] + (img.at(x1, y0)[c] - img.at(x0, y0)[c]) * fx;
    const float top = img.at(x0, y1)[c] + (img.at(x1, y1)[c] - img.at(x0, y1)[c]) * fx;
    out[c] = bottom + (top - bottom) * fy;
  }
}

int shown(const std::string& windowPath, const std::string& outputPath, int panelWidth) {
  ref::FloatImage win, out;
  if (!load(windowPath, win) || !load(outputPath, out)) return 1;
  const int areaW = win.width - panelWidth, areaH = win.height;
  // Where the window shows anything at all beside the panel.
  int left = areaW, right = -1, bottom = areaH, top = -1;
  for (int y = 0; y < areaH; ++y)
    for (int x = 0; x < areaW; ++x) {
      const float* p = win.at(x, y);
      if (std::max({p[0], p[1], p[2]}) <= kVisible) continue;
      left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
    }
  const int w = right - left + 1, h = top - bottom + 1;
  std::printf("%s: the output (%dx%d) shows at %d,%d %dx%d in the %dx%d beside the panel\n", windowPath.c_str(),
              out.width, out.height, left, bottom, w, h, areaW, areaH);
  if (right < 0) return std::fprintf(stderr, "nothing shows beside the panel\n"), 1;
  // Whole pixels: each measure may be off by one from the exact scaled size and centre.
  const bool fills = w >= areaW - 1 || h >= areaH - 1;
  const float aspect = static_cast<float>(out.width) / static_cast<float>(out.height);
  const bool keepsShape = std::abs(static_cast<float>(w) - static_cast<float>(h) * aspect) <= 1.5f;
  const bool centred = std::abs(left - (areaW - 1 - right)) <= 1 && std::abs(bottom - (areaH - 1 - top)) <= 1;
  if (!fills || !keepsShape || !centred) {
    std::fprintf(stderr, "expected the output to fill the area in one direction (%s), keep its aspect ratio (%s) and "
                 "sit in the middle (%s)\n", fills ? "yes" : "no", keepsShape ? "yes" : "no", centred ? "yes" : "no");
    return 1;
  }
  // Inside, away from the rim, the picture is the output magnified.
  const float scaleX = static_cast<float>(out.width) / static_cast<float>(w);
  const float scaleY = static_cast<float>(out.height) / static_cast<float>(h);
  std::size_t inside = 0, off = 0;
  for (int y = bottom + 1; y < top; ++y)
    for (int x = left + 1; x < right; ++x) {
      float expected[4];
      bilinear(out, (static_cast<float>(x - left) + 0.5f) * scaleX - 0.5f,
               (static_cast<float>(y - bottom) + 0.5f) * scaleY - 0.5f, expected);
      ++inside;
      if (largestDifference(win.at(x, y), expected) > kVisible) ++off;
    }
  const double share = static_cast<double>(off) / static_cast<double>(inside);
  std::printf("  %.2f%% of %zu pixels differ from the magnified output by more than 8/255\n", 100.0 * share, inside);
  return share <= kMagnifiedOff ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "compare" && argc == 5) return compare(argv[2], argv[3], argv[4]);
  if (mode == "differ" && argc == 4) return differ(argv[2], argv[3]);
  if (mode == "same" && argc == 4) return same(argv[2], argv[3]);
  if (mode == "shown" && argc == 5) return shown(argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(stderr,
               "usage: live_host_frames compare ACTUAL EXPECTED BACKGROUND | differ A B | same A B |"
               " shown WINDOW OUTPUT PANEL_WIDTH\n");
  return 2;
}
