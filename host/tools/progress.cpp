#include "host/tools/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tool {

namespace {
constexpr int kBarWidth = 32;
}

Progress::Progress(int total, bool enabled) : total_(std::max(total, 1)), enabled_(enabled && isatty(STDERR_FILENO)) {}

void Progress::update(int done, const std::string& note) {
  if (!enabled_) return;
  const int filled = kBarWidth * std::clamp(done, 0, total_) / total_;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  std::fprintf(stderr, "\r[%s] %d/%d %s\033[K", bar.c_str(), done, total_, note.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::finish() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace tool
