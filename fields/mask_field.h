#pragma once
// Subject mask: mask pass, horizontal and vertical blur, temporal smoothing.
#include "fields/field_targets.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "pass/frame_context.h"
#include "pass/output_set.h"

namespace fields {

// This frame's values: the mask mode (0 alpha, 1 luma key, 2 whole frame), `Luma_Key` and
// `Edge_Smooth`.
struct MaskSettings {
  float maskMode = 0.0f;
  float lumaKey = 0.0f;
  float edgeSmooth = 0.0f;
};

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
