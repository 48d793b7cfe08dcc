#pragma once
// Standard error redirected into a file while plug-in frames run, so the pass-timing lines
// the plug-in prints can be read back.
#include <array>
#include <string>

#include "diagnostics/pass_groups.h"

namespace bench {

class StderrCapture {
 public:
  // Starts capturing; false when the redirection cannot be set up.
  bool begin();
  // Stops capturing and returns everything written meanwhile.
  std::string end();

 private:
  int saved_ = -1;
  int file_ = -1;
};

// The group times (ms) of the last "passes ms: stab .. debris .." line in `text`, in the
// order stab, fields, hist, pre, state, main, blit, debris. False when there is no such line.
bool lastPassTimes(const std::string& text, std::array<double, 8>* out);

using diagnostics::kPassGroupNames;

}  // namespace bench
