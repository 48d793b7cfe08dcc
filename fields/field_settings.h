#pragma once
// The framework's parameters the analysis passes read, as one frame reads them (an option as
// the index of its label).

namespace fields {

// `Scope`, `Mask_Source`, `Luma_Key` and `Edge_Smooth`: where the subject is, and how steady
// its edge is kept.
struct MaskSettings {
  int scope = 0;       // 0 "Full Frame", 1 "Person"
  int maskSource = 0;  // 0 "Alpha (TarnAlpha)", 1 "Luma Key"
  float lumaKey = 0.0f;
  float edgeSmooth = 0.0f;
};

// `Motion_Mode`, `Motion`, `Motion_Sens`, `Motion_Decay`: the framework's motion controls.
struct MotionSettings {
  int mode = 0;  // 0 "No Motion", 1 "Motion"
  float amount = 0.0f;
  float sens = 0.0f;
  float decay = 0.0f;
};

}  // namespace fields
