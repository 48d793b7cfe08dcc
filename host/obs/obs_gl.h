#pragma once
// Whether OBS's graphics context can run FFGL effects, with the GL entry points to call them:
// OBS loads its own (glad) for itself, the filter loads GLEW's in the same context.
#include <string>

namespace obsfx {

// In the graphics context. OBS draws with OpenGL, its context is 4.1 or later, and the entry
// points are loaded; false with the reason in *why. Asked once per process.
bool contextRunsFfgl(std::string* why);

}  // namespace obsfx
