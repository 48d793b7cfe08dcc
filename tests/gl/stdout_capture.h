#pragma once
// Captures what is written to standard output (the plug-in's error lines) between its
// construction and finish().
#include <cstdio>
#include <string>

namespace testenv {

class StdoutCapture {
 public:
  StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  // Restores standard output and returns what was written to it.
  std::string finish();

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

}  // namespace testenv
