#include "bench/stderr_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

const char* const kPassGroupNames[8] = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};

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
  static const char kPrefix[] = "passes ms:";
  const std::size_t at = text.rfind(kPrefix);
  if (at == std::string::npos) return false;
  const char* p = text.c_str() + at + sizeof kPrefix - 1;
  for (int k = 0; k < 8; ++k) {
    while (*p == ' ') ++p;
    const std::size_t len = std::strlen(kPassGroupNames[k]);
    if (std::strncmp(p, kPassGroupNames[k], len) != 0) return false;
    p += len;
    char* end = nullptr;
    (*out)[static_cast<std::size_t>(k)] = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
  }
  return true;
}

}  // namespace bench
