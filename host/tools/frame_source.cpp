#include "host/tools/frame_source.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "host/image_io.h"
#include "host/tools/letterbox.h"
#include "host/tools/subprocess.h"

namespace tool {

namespace {

class StillSource : public FrameSource {
 public:
  explicit StillSource(host::Image frame) : frame_(std::move(frame)) {}
  bool next(host::Image& frame, std::string*) override {
    frame = frame_;
    return true;
  }

 private:
  host::Image frame_;
};

std::string number(double v) {
  std::ostringstream s;
  s.precision(10);
  s << v;
  return s.str();
}

class VideoSource : public FrameSource {
 public:
  VideoSource(Subprocess decoder, int w, int h) : decoder_(std::move(decoder)), w_(w), h_(h) {
    bytes_.resize(static_cast<std::size_t>(w) * h * 4);
  }
  // The render usually stops before the video ends.
  ~VideoSource() override { decoder_.abandon(); }
  void interrupt() override { decoder_.interrupt(); }
  bool next(host::Image& frame, std::string* error) override {
    if (!decoder_.running()) return false;
    const std::size_t got = decoder_.readFully(bytes_.data(), bytes_.size());
    if (got == bytes_.size()) {
      frame = host::fromStraightRgba8TopDown(bytes_.data(), w_, h_);
      ++frames_;
      return true;
    }
    std::string what;
    if (!decoder_.finish(&what)) {
      if (error) *error = "decoding the video failed: " + what;
    } else if (frames_ == 0 && error) {
      *error = "the video gave no frame";
    }
    return false;
  }

 private:
  Subprocess decoder_;
  int w_, h_;
  int frames_ = 0;
  std::vector<unsigned char> bytes_;
};

class CutoutSource : public FrameSource {
 public:
  CutoutSource(host::Image cutout, std::unique_ptr<FrameSource> background, int w, int frames)
      : cutout_(std::move(cutout)), background_(std::move(background)), w_(w), frames_(frames) {}
  bool next(host::Image& frame, std::string* error) override {
    if (!background_->next(frame, error)) return false;
    drawOver(frame, cutout_, cutoutLeft(index_++, frames_, cutout_.width, w_), 0);
    return true;
  }

 private:
  host::Image cutout_;
  std::unique_ptr<FrameSource> background_;
  int w_, frames_;
  int index_ = 0;
};

// Frames fitted inside w x h with black bars, never stretched, as raw RGBA on standard output.
std::vector<std::string> decoderOutput(int w, int h, const std::string& rate) {
  const std::string size = std::to_string(w) + ":" + std::to_string(h);
  std::string filter = "scale=" + size + ":force_original_aspect_ratio=decrease,pad=" + size +
                       ":(ow-iw)/2:(oh-ih)/2:color=black";
  if (!rate.empty()) filter = "fps=" + rate + "," + filter;
  return {"-an", "-vf", filter, "-f", "rawvideo", "-pix_fmt", "rgba", "-"};
}

std::unique_ptr<FrameSource> startDecoder(std::vector<std::string> argv, int w, int h, std::string* error) {
  Subprocess decoder;
  if (!Subprocess::start(argv, Subprocess::Direction::ReadFromChild, decoder, error)) return nullptr;
  return std::make_unique<VideoSource>(std::move(decoder), w, h);
}

}  // namespace

std::unique_ptr<FrameSource> openStill(const host::Image& picture, int w, int h) {
  const float clear[4] = {0, 0, 0, 0};
  return std::make_unique<StillSource>(letterbox(picture, w, h, clear));
}

std::unique_ptr<FrameSource> holdFrame(host::Image frame) {
  return std::make_unique<StillSource>(std::move(frame));
}

std::unique_ptr<FrameSource> openColour(const Colour& colour, int w, int h) {
  return std::make_unique<StillSource>(host::Image::filled(w, h, colour[0], colour[1], colour[2], colour[3]));
}

std::unique_ptr<FrameSource> openVideo(const std::string& path, int w, int h, const VideoSettings& settings,
                                       std::string* error) {
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin"};
  if (settings.seekSeconds > 0) {
    argv.push_back("-ss");
    argv.push_back(number(settings.seekSeconds));
  }
  // "file:" keeps ffmpeg from reading a protocol or device out of the name. Frames come at
  // the render rate.
  argv.insert(argv.end(), {"-i", "file:" + path});
  const std::vector<std::string> output = decoderOutput(w, h, number(settings.fps));
  argv.insert(argv.end(), output.begin(), output.end());
  return startDecoder(argv, w, h, error);
}

std::unique_ptr<FrameSource> openCamera(const std::string& device, int w, int h, std::string* error) {
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-f", "v4l2",
                                   "-i",     device};
  const std::vector<std::string> output = decoderOutput(w, h, "");
  argv.insert(argv.end(), output.begin(), output.end());
  return startDecoder(argv, w, h, error);
}

int cutoutLeft(int index, int frames, int cutW, int frameW) {
  const double moving = std::max(1.0, std::floor(frames * 2.0 / 3.0));
  const double t = std::min(1.0, index / moving);
  const double fromCentre = frameW * (1.0 / 6.0), toCentre = frameW * (5.0 / 6.0);
  const double centre = fromCentre + (toCentre - fromCentre) * t;
  return static_cast<int>(std::lround(centre - cutW * 0.5));
}

std::unique_ptr<FrameSource> openCutout(const host::Image& cutout, std::unique_ptr<FrameSource> background,
                                        int w, int h, const CutoutPath& path) {
  const int ch = std::max(1, static_cast<int>(std::lround(h * std::clamp(path.heightShare, 0.05, 1.0))));
  const int cw = std::max(1, static_cast<int>(std::lround(static_cast<double>(cutout.width) * ch / cutout.height)));
  return std::make_unique<CutoutSource>(resample(cutout, cw, ch), std::move(background), w, path.frames);
}

}  // namespace tool
