#pragma once
// PNG files in and out of the host's premultiplied, bottom-up images.
#include <string>

#include "host/host_gl.h"

namespace host {

// Reads a PNG of any colour type; alpha is respected and premultiplied.
bool readPng(const std::string& path, Image& out, std::string* error);
// Writes straight (un-premultiplied) RGBA, top row first as PNG wants.
bool writePng(const std::string& path, const Image& image, std::string* error);
// Straight 8-bit RGBA, top row first: what PNG and video encoders take.
std::string toStraightRgba8TopDown(const Image& image);
// From straight 8-bit RGBA, top row first (what decoders give) to a premultiplied image.
Image fromStraightRgba8TopDown(const unsigned char* data, int width, int height);

}  // namespace host
