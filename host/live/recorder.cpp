#include "host/live/recorder.h"

#include <algorithm>
#include <cmath>

namespace live {

namespace {
constexpr float kBand[4] = {0.0f, 0.0f, 0.0f, 0.55f};
constexpr float kInk[4] = {0.95f, 0.95f, 0.92f, 1.0f};
}  // namespace

void drawCaption(host::Image& frame, const tool::Font& font, const std::string& text) {
  const int size = std::clamp(frame.height / 24, 10, 28);
  const int pad = size / 3;
  const int band = font.lineHeight(size) + 2 * pad;
  for (int y = 0; y < std::min(band, frame.height); ++y) {
    for (int x = 0; x < frame.width; ++x) {
      float* p = frame.at(x, y);
      for (int c = 0; c < 4; ++c) p[c] = kBand[c] + p[c] * (1.0f - kBand[3]);
    }
  }
  font.drawText(frame, pad, frame.height - band + pad, text, size, kInk);
}

std::unique_ptr<Recorder> Recorder::start(const std::string& path, int w, int h, double fps, std::string* error) {
  const tool::Font* font = tool::Font::labels(error);
  if (!font) return nullptr;
  std::unique_ptr<Recorder> r(new Recorder());
  r->sink_ = tool::openVideoOutput(path, {w, h, fps}, error);
  if (!r->sink_) return nullptr;
  r->font_ = font;
  r->path_ = path;
  r->width_ = w;
  r->height_ = h;
  r->fps_ = fps;
  return r;
}

bool Recorder::offer(host::Image frame, double seconds, const std::string& caption, std::string* error) {
  if (written_ == 0) start_ = seconds;
  drawCaption(frame, *font_, caption);
  // Frame k of the video shows host time start + k / fps: this picture fills every frame up
  // to the present (none when the window draws faster than the video's rate).
  const long due = static_cast<long>(std::floor((seconds - start_) * fps_ + 1e-6)) + 1;
  while (written_ < due) {
    if (!sink_->write(frame, static_cast<int>(written_), error)) return false;
    ++written_;
  }
  return true;
}

bool Recorder::finish(std::string* error) { return sink_->close(error); }

}  // namespace live
