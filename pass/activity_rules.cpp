/*
 * Turns the same Above rules the C++ tests use into GLSL definitions.
 */
#include "pass/activity_rules.h"

#include "pass/shader_text.h"

namespace pass {

namespace {

std::string test(const Above& rule) {
  // For example, kInertiaRuns gives "Inertia > 0.0", and kRevealAmount gives "Motion > 0.001".
  return std::string(rule.parameter) + " > " + glslFloat(rule.threshold);
}

}  // namespace

std::string activityDefinitions() {
  return define("FX_STUDIO_3D_DRAWS", "(" + test(kStudio3DDraws) + ")") +
         define("FX_REVEAL_RUNS", "(" + test(kRevealChosen) + " && " + test(kRevealAmount) + ")") +
         define("FX_INERTIA_RUNS", "(" + test(kInertiaRuns) + ")");
}

}  // namespace pass
