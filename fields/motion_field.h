#pragma once
// Motion field: where the picture's brightness changed, with a fading trail.
#include "fields/field_settings.h"
#include "fields/field_targets.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "pass/frame_context.h"

namespace fields {

class MotionField {
 public:
  bool compile(const std::string& passVertex);
  void run(const pass::FrameContext& frame, FieldTargets& targets, const kit::Quad& quad,
           const MotionSettings& settings);
  void release() { program_.release(); }

 private:
  kit::Program program_;
};

}  // namespace fields
