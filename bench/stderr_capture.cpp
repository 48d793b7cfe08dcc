#include "bench/stderr_capture.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "host/pass_times.h"

namespace bench {

bool StderrCapture::begin() {
  char path[] = "/tmp/tarnfx-bench-stderr-XXXXXX";
  file_ = mkstemp(path);
  if (file_ < 0) return false;
  unlink(path);
  std::fflush(stderr);
  saved_ = dup(2);
  if (saved_ < 0 || dup2(file_, 2) < 0) {
    close(file_);
    file_ = -1;
    return false;
  }
  return true;
}

std::string StderrCapture::end() {
  std::string text;
  if (file_ < 0) return text;
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
  saved_ = -1;
  lseek(file_, 0, SEEK_SET);
  char buf[4096];
  for (ssize_t n; (n = read(file_, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(file_);
  file_ = -1;
  return text;
}

bool lastPassTimes(const std::string& text, std::array<double, 8>* out) {
  const std::size_t at = text.rfind(host::kPassTimesPrefix);
  if (at == std::string::npos) return false;
  std::vector<host::PassTime> groups;
  if (!host::parsePassTimes(text.substr(at, text.find('\n', at) - at), groups) || groups.size() != 8) return false;
  for (std::size_t k = 0; k < 8; ++k) {
    if (groups[k].group != kPassGroupNames[k]) return false;
    (*out)[k] = groups[k].ms;
  }
  return true;
}

}  // namespace bench
