#pragma once
// Subject mask: mask pass, horizontal and vertical blur, temporal smoothing.
#include "fields/field_settings.h"
#include "fields/field_targets.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "pass/frame_context.h"
#include "pass/output_set.h"

namespace fields {

class MaskField {
 public:
  // Compiled at different points of initialisation: mask and blur first, smoothing later.
  bool compileMaskAndBlur(const std::string& passVertex);
  bool compileSmoothing(const std::string& passVertex);
  void run(const pass::FrameContext& frame, FieldTargets& targets, const kit::Quad& quad, const MaskSettings& settings);
  void release();

 private:
  kit::Program mask_, blurHorizontal_, blurVertical_, smoothing_;
  pass::OutputSet outputs_;
};

}  // namespace fields
