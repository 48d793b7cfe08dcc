#include "shaders/library.h"

#include "glsl_texts.h"
#include "pass/activity_rules.h"
#include "pass/shader_text.h"

namespace shaders {

const std::string& commonLibraryText() {
  static const std::string text = std::string(glsl::shaders_common) + glsl::shaders_relief +
                                  "\n// When the wrapper's stages run, and how far inertia moves the picture.\n" +
                                  pass::activityDefinitions() +
                                  pass::define("FX_INERTIA_LIMIT", kInertiaDisplacementLimit);
  return text;
}

const char* safeMathText() { return glsl::shaders_safe_math; }
const char* wrapperMainText() { return glsl::shaders_wrapper_main; }
const char* wrapperPreText() { return glsl::shaders_wrapper_pre; }
const char* wrapperStateText() { return glsl::shaders_wrapper_state; }
const char* wrapperPointsText() { return glsl::shaders_wrapper_points; }

}  // namespace shaders
