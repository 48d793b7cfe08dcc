#include "stdout_capture.h"

#include <unistd.h>

namespace testenv {

StdoutCapture::StdoutCapture() {
  std::fflush(stdout);
  file_ = std::tmpfile();
  saved_ = dup(1);
  dup2(fileno(file_), 1);
}

std::string StdoutCapture::finish() {
  std::fflush(stdout);
  dup2(saved_, 1);
  close(saved_);
  std::rewind(file_);
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, n);
  std::fclose(file_);
  return text;
}

}  // namespace testenv
