#include "host/image_io.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

Image fromStraightRgba8TopDown(const unsigned char* data, int width, int height) {
  Image img;
  img.width = width;
  img.height = height;
  img.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = data + static_cast<std::size_t>(height - 1 - y) * width * 4;
    for (int x = 0; x < width; ++x) {
      const float a = row[x * 4 + 3] / 255.0f;
      float* px = img.at(x, y);
      for (int c = 0; c < 3; ++c) px[c] = row[x * 4 + c] / 255.0f * a;
      px[3] = a;
    }
  }
  return img;
}

std::string toStraightRgba8TopDown(const Image& image) {
  std::string bytes(static_cast<std::size_t>(image.width) * image.height * 4, '\0');
  for (int y = 0; y < image.height; ++y) {
    char* row = &bytes[static_cast<std::size_t>(image.height - 1 - y) * image.width * 4];
    for (int x = 0; x < image.width; ++x) {
      const float* px = image.at(x, y);
      const float a = std::clamp(px[3], 0.0f, 1.0f);
      for (int c = 0; c < 3; ++c) {
        const float straight = a > 0.0001f ? std::clamp(px[c] / a, 0.0f, 1.0f) : 0.0f;
        row[x * 4 + c] = static_cast<char>(static_cast<unsigned char>(std::lround(straight * 255.0f)));
      }
      row[x * 4 + 3] = static_cast<char>(static_cast<unsigned char>(std::lround(a * 255.0f)));
    }
  }
  return bytes;
}

bool readPng(const std::string& path, Image& out, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    if (error) *error = "cannot read " + path + ": " + png.message;
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    if (error) *error = "cannot decode " + path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  out = fromStraightRgba8TopDown(pixels.data(), static_cast<int>(png.width), static_cast<int>(png.height));
  return true;
}

bool writePng(const std::string& path, const Image& image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  const std::string bytes = toStraightRgba8TopDown(image);
  if (!png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr)) {
    if (error) *error = "cannot write " + path + ": " + png.message;
    return false;
  }
  return true;
}

}  // namespace host
