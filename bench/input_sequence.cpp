#include "bench/input_sequence.h"

#include <algorithm>
#include <cmath>

#include "host/image_io.h"

namespace bench {

namespace {

// A figure of three soft ellipses (head, body, legs), premultiplied, on transparency.
host::Image drawnFigure() {
  host::Image img = host::Image::filled(240, 384, 0, 0, 0, 0);
  struct Blob {
    float cx, cy, rx, ry, r, g, b;
  };
  const Blob blobs[] = {{120, 330, 38, 44, 0.85f, 0.7f, 0.6f},
                        {120, 215, 78, 95, 0.2f, 0.35f, 0.7f},
                        {120, 80, 60, 80, 0.25f, 0.25f, 0.3f}};
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      float* px = img.at(x, y);
      for (const Blob& b : blobs) {
        const float dx = (static_cast<float>(x) - b.cx) / b.rx;
        const float dy = (static_cast<float>(y) - b.cy) / b.ry;
        const float a = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * 12.0f, 0.0f, 1.0f);
        if (a <= px[3]) continue;
        px[0] = b.r * a;
        px[1] = b.g * a;
        px[2] = b.b * a;
        px[3] = a;
      }
    }
  }
  return img;
}

// Bilinear read of a premultiplied image at a continuous texel position.
void sample(const host::Image& img, float x, float y, float* out) {
  x = std::clamp(x, 0.0f, static_cast<float>(img.width - 1));
  y = std::clamp(y, 0.0f, static_cast<float>(img.height - 1));
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, img.width - 1), y1 = std::min(y0 + 1, img.height - 1);
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  for (int c = 0; c < 4; ++c) {
    const float top = img.at(x0, y1)[c] * (1 - fx) + img.at(x1, y1)[c] * fx;
    const float bottom = img.at(x0, y0)[c] * (1 - fx) + img.at(x1, y0)[c] * fx;
    out[c] = bottom * (1 - fy) + top * fy;
  }
}

}  // namespace

bool InputSequence::create(int width, int height, const std::string& cutOutPng, int positions) {
  release();
  host::Image figure;
  std::string error;
  usedPng_ = host::readPng(cutOutPng, figure, &error);
  if (!usedPng_) figure = drawnFigure();

  // The figure stands 70 % of the picture high and slides over 60 % of its width.
  const float scale = 0.7f * static_cast<float>(height) / static_cast<float>(figure.height);
  const int fw = std::max(1, static_cast<int>(std::lround(static_cast<float>(figure.width) * scale)));
  const int fh = std::max(1, static_cast<int>(std::lround(static_cast<float>(figure.height) * scale)));
  const int y0 = height / 20;
  host::Image frame = host::Image::filled(width, height, 0, 0, 0, 0);
  for (int i = 0; i < positions; ++i) {
    const float t = positions > 1 ? static_cast<float>(i) / static_cast<float>(positions - 1) : 0.0f;
    const int x0 = static_cast<int>(std::lround((0.2f + 0.6f * t) * static_cast<float>(width) - 0.5f * static_cast<float>(fw)));
    std::fill(frame.rgba.begin(), frame.rgba.end(), 0.0f);
    for (int y = std::max(0, y0); y < std::min(height, y0 + fh); ++y) {
      for (int x = std::max(0, x0); x < std::min(width, x0 + fw); ++x) {
        sample(figure, (static_cast<float>(x - x0) + 0.5f) / scale - 0.5f, (static_cast<float>(y - y0) + 0.5f) / scale - 0.5f,
               frame.at(x, y));
      }
    }
    frames_.push_back(host::InputTexture::create(frame, width, height));
  }
  return !frames_.empty();
}

void InputSequence::release() {
  for (host::InputTexture& t : frames_) t.release();
  frames_.clear();
}

const host::InputTexture& InputSequence::frame(int i) const {
  const int n = static_cast<int>(frames_.size());
  if (n == 1) return frames_[0];
  const int period = 2 * (n - 1);
  const int k = i % period;
  return frames_[static_cast<std::size_t>(k < n ? k : period - k)];
}

}  // namespace bench
