#include "host/live/stderr_tap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace live {

namespace {
constexpr std::size_t kLongestLine = 4096;  // longer lines are cut: no pass-times line is that long
}  // namespace

StderrTap::~StderrTap() { stop(); }

bool StderrTap::start() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  std::fflush(stderr);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ < 0 || dup2(fds[1], STDERR_FILENO) < 0) {
    close(fds[0]);
    close(fds[1]);
    if (saved_ >= 0) close(saved_);
    saved_ = -1;
    return false;
  }
  close(fds[1]);  // the pipe now stays open through standard error alone
  reader_ = std::thread(&StderrTap::forward, this, fds[0], saved_);
  return true;
}

void StderrTap::stop() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  // Putting the real standard error back closes the pipe's last writer: the reader sees the
  // end, forwards what is left and finishes.
  dup2(saved_, STDERR_FILENO);
  if (reader_.joinable()) reader_.join();
  close(saved_);
  saved_ = -1;
}

void StderrTap::forward(int from, int to) {
  std::string line;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = write(to, buffer + written, static_cast<std::size_t>(n - written));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      written += w;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n') {
        if (line.size() < kLongestLine) line.push_back(buffer[i]);
        continue;
      }
      std::vector<host::PassTime> groups;
      if (host::parsePassTimes(line, groups)) {
        std::lock_guard<std::mutex> lock(mutex_);
        latest_ = std::move(groups);
      }
      line.clear();
    }
  }
  close(from);
}

std::optional<std::vector<host::PassTime>> StderrTap::takePassTimes() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<std::vector<host::PassTime>> out;
  out.swap(latest_);
  return out;
}

}  // namespace live
