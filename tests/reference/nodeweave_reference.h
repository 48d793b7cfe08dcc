#pragma once
// CPU transcription of the Nodeweave network, pixel by pixel, in float arithmetic like the
// shader, for comparing frames drawn by the plug-in. Written from the formulas, not from
// the GLSL text. Covers the effect's main and its finishing step with no relief lighting
// (Volume_3D 0) and the framework's wrapper stages at rest (no inertia, Studio 3D or motion
// reveal), which is how the comparison tests set the plug-in up.
#include <string>
#include <vector>

namespace ref {

// RGBA with float channels, premultiplied, row 0 at the bottom (GL order).
struct FloatImage {
  int width = 0, height = 0;
  std::vector<float> rgba;  // width * height * 4

  static FloatImage filled(int w, int h, float r, float g, float b, float a);
  float* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const float* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

struct Vec2 {
  float x = 0, y = 0;
};
struct Vec4 {
  float r = 0, g = 0, b = 0, a = 0;
};

// The input as the shader sees it: an RGBA8 texture of a hardware size that holds the
// picture at its bottom left, read with GL's linear filter and clamp-to-edge at
// clamp(p, 0, 1) * maxUV. Texels beyond the picture matter: at the picture's last row and
// column the filter reaches half into them.
class SourceTexture {
 public:
  // Quantises the picture to 8 bits per channel as an RGBA8 upload does; texels outside it
  // hold `padding` (also quantised).
  SourceTexture(const FloatImage& picture, int hardwareWidth, int hardwareHeight, Vec4 padding = {});
  explicit SourceTexture(const FloatImage& picture)
      : SourceTexture(picture, picture.width, picture.height) {}

  Vec2 maxUV() const { return maxUV_; }
  // The common library's srcPM: the premultiplied input at uv position p.
  Vec4 srcPM(Vec2 p) const;
  // The texel as stored (0..1 in steps of 1/255).
  Vec4 texel(int x, int y) const;

 private:
  int hwW_ = 0, hwH_ = 0;
  Vec2 maxUV_;
  std::vector<float> texels_;  // hwW_ * hwH_ * 4, already quantised
};

struct NodeweaveParams {
  // The effect's own parameters (options by index).
  float mode = 0.0f;  // 0 Overlay, 1 White
  float cell = 14.0f;
  float density = 0.8f;
  float link = 1.8f;
  float hue = 0.6f;
  float fill = 0.5f;
  float volume3D = 0.0f;  // must stay at or below 0.001: relief lighting needs the fields
  float mix = 1.0f;
  // Common parameters the subject mask reads.
  float scope = 0.0f;       // 0 Full Frame, 1 Person
  float maskSource = 0.0f;  // 0 Alpha, 1 Luma Key
  float lumaKey = 0.12f;
};

struct NodeweaveFrame {
  FloatImage color;       // the effect's output
  FloatImage background;  // the same pixels with no line and no dot
  std::vector<float> network;  // max(line, dot) strength per pixel, row 0 at the bottom
};

// The effect's output at outW x outH for shader time `time`. Throws std::invalid_argument
// when volume3D is above 0.001.
NodeweaveFrame renderNodeweave(const SourceTexture& src, int outW, int outH, float time,
                               const NodeweaveParams& params);

// The library hashes as the network uses them.
float hash21(Vec2 p);
Vec2 hash22(Vec2 p);
// P-space position of the point of grid cell id (cs = cell pitch in P units).
Vec2 pointPosition(Vec2 id, float cs, float time);

// Two correct renderings of the network differ on its edges only (hash rounding moves
// points by fractions of a pixel and flips a few per thousand), so frames are compared by
// three statistics rather than per pixel:
//  1. pixels with no network within one pixel in the reference match within 3/255 on at
//     least 98 % of such pixels;
//  2. the share of pixels that differ from the reference background by more than 8/255 agrees
//     within 10 % relative;
//  3. fewer than 2 % of pixels differ by more than 0.25.
struct FrameComparison {
  double quietMatchShare = 0;     // criterion 1
  std::size_t quietPixels = 0;
  double actualNetworkShare = 0;  // criterion 2
  double expectedNetworkShare = 0;
  double grossDiffShare = 0;      // criterion 3
  std::string failures;           // empty when every criterion holds

  bool ok() const { return failures.empty(); }
};
FrameComparison compareNetworkFrames(const FloatImage& actual, const NodeweaveFrame& expected);

}  // namespace ref
