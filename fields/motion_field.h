#pragma once
// Motion field: where the picture's brightness changed, with a fading trail.
#include "fxbase/field_targets.h"
#include "fxbase/frame_context.h"
#include "kit/program.h"
#include "kit/quad.h"

namespace fx {

class MotionField {
 public:
  bool compile(const std::string& passVertex);
  void run(const FrameContext& frame, FieldTargets& targets, const kit::Quad& quad, float motionSens,
           float motionDecay);
  void release() { program_.release(); }

 private:
  kit::Program program_;
};

}  // namespace fx
