#include "host/tools/frame_sink.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

#include "host/image_io.h"
#include "host/tools/subprocess.h"

namespace tool {

namespace {

// The frame number's place in a pattern: [start, end) of the directive and its width.
struct Directive {
  std::size_t start = std::string::npos, end = 0;
  int width = 0;
};

bool findDirective(const std::string& pattern, Directive& d, std::string* error) {
  d = Directive{};
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int width = 0;
    while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && width < 100) {
      width = width * 10 + (pattern[j] - '0');
      ++j;
    }
    if (j >= pattern.size() || pattern[j] != 'd' || d.start != std::string::npos) {
      if (error) *error = "bad file pattern \"" + pattern + "\": use one %d or %04d (and %% for a percent sign)";
      return false;
    }
    d.start = i;
    d.end = j + 1;
    d.width = std::min(width, 20);
    i = j;
  }
  return true;
}

std::string unescapePercent(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    out.push_back(s[i]);
    if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%') ++i;
  }
  return out;
}

class PngFrames : public FrameSink {
 public:
  explicit PngFrames(std::string pattern) : pattern_(std::move(pattern)) {}
  bool write(const host::Image& frame, int index, std::string* error) override {
    std::string path;
    return expandFramePattern(pattern_, index, path, error) && host::writePng(path, frame, error);
  }
  bool close(std::string*) override { return true; }

 private:
  std::string pattern_;
};

// Premultiplied colour is the picture over black; alpha becomes opaque.
void toOpaqueRgba8TopDown(const host::Image& image, std::vector<unsigned char>& bytes) {
  bytes.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    unsigned char* row = &bytes[static_cast<std::size_t>(image.height - 1 - y) * image.width * 4];
    for (int x = 0; x < image.width; ++x) {
      const float* px = image.at(x, y);
      for (int c = 0; c < 3; ++c) {
        row[x * 4 + c] = static_cast<unsigned char>(std::lround(std::clamp(px[c], 0.0f, 1.0f) * 255.0f));
      }
      row[x * 4 + 3] = 255;
    }
  }
}

class VideoOutput : public FrameSink {
 public:
  explicit VideoOutput(Subprocess encoder) : encoder_(std::move(encoder)) {}
  ~VideoOutput() override { encoder_.abandon(); }
  bool write(const host::Image& frame, int, std::string* error) override {
    toOpaqueRgba8TopDown(frame, bytes_);
    if (encoder_.writeFully(bytes_.data(), bytes_.size())) return true;
    std::string what;
    encoder_.finish(&what);
    if (error) *error = "the video encoder stopped taking frames" + (what.empty() ? "" : ": " + what);
    return false;
  }
  bool close(std::string* error) override {
    std::string what;
    if (encoder_.finish(&what)) return true;
    if (error) *error = "encoding the video failed: " + what;
    return false;
  }

 private:
  Subprocess encoder_;
  std::vector<unsigned char> bytes_;
};

}  // namespace

bool isPngPath(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".png";
}

bool hasFrameNumber(const std::string& pattern) {
  Directive d;
  return findDirective(pattern, d, nullptr) && d.start != std::string::npos;
}

bool expandFramePattern(const std::string& pattern, int index, std::string& out, std::string* error) {
  Directive d;
  if (!findDirective(pattern, d, error)) return false;
  if (d.start == std::string::npos) {
    out = unescapePercent(pattern);
    return true;
  }
  std::string digits = std::to_string(index);
  if (static_cast<int>(digits.size()) < d.width) digits.insert(0, static_cast<std::size_t>(d.width) - digits.size(), '0');
  out = unescapePercent(pattern.substr(0, d.start)) + digits + unescapePercent(pattern.substr(d.end));
  return true;
}

std::unique_ptr<FrameSink> openPngFrames(const std::string& pattern) { return std::make_unique<PngFrames>(pattern); }

std::unique_ptr<FrameSink> openVideoOutput(const std::string& path, const VideoOutputSettings& settings,
                                           std::string* error) {
  if (settings.width % 2 != 0 || settings.height % 2 != 0) {
    if (error) *error = "H.264 video needs an even width and height";
    return nullptr;
  }
  std::ostringstream fps;
  fps.precision(10);
  fps << settings.fps;
  const std::vector<std::string> argv = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
      "-f", "rawvideo", "-pix_fmt", "rgba",
      "-s", std::to_string(settings.width) + "x" + std::to_string(settings.height),
      "-r", fps.str(), "-i", "-",
      "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
      // "file:" keeps ffmpeg from reading a protocol out of the name; the container still
      // follows the extension.
      "file:" + path};
  Subprocess encoder;
  if (!Subprocess::start(argv, Subprocess::Direction::WriteToChild, encoder, error)) return nullptr;
  return std::make_unique<VideoOutput>(std::move(encoder));
}

}  // namespace tool
