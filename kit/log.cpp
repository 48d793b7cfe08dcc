#include "kit/log.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace kit {

void logLine(const char* prefix, const char* message) {
  std::string line = std::string(prefix) + (message ? message : "");
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  platform::debuggerOutput(line.c_str());
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace kit
