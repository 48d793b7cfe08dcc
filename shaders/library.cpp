#include "shaders/library.h"

#include "glsl_texts.h"

namespace shaders {

const std::string& commonLibraryText() {
  static const std::string text = std::string(glsl::shaders_common) + glsl::shaders_relief;
  return text;
}

const char* safeMathText() { return glsl::shaders_safe_math; }
const char* wrapperMainText() { return glsl::shaders_wrapper_main; }
const char* wrapperPreText() { return glsl::shaders_wrapper_pre; }
const char* wrapperStateText() { return glsl::shaders_wrapper_state; }
const char* wrapperPointsText() { return glsl::shaders_wrapper_points; }

}  // namespace shaders
