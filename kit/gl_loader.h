#pragma once
#include <string>

namespace kit {

// Loads the GL entry points once per process, with the host's context current. The first
// result sticks: after a failure every later call fails too.
bool ensureGlLoaded();

}  // namespace kit
