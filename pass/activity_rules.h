#pragma once
// When the framework's optional stages of the main program run. Each rule is a test of
// parameter values: the frame evaluates it here (which variant of the main program draws,
// which passes feed it), and the wrapper stage (shaders/wrapper_main.glsl) runs the same
// test through the definition activityDefinitions() makes of it, so the two cannot disagree.
#include <string>

namespace pass {

// A parameter's value above a threshold.
struct Above {
  const char* parameter;  // its uniform
  float threshold;
  bool holds(float value) const { return value > threshold; }
};

// Studio 3D draws where `Studio_3D` is above 0.001 (FX_STUDIO_3D_DRAWS).
inline constexpr Above kStudio3DDraws{"Studio_3D", 0.001f};
// The motion reveal runs where "Motion" is chosen and `Motion` is above 0.001
// (FX_REVEAL_RUNS).
inline constexpr Above kRevealChosen{"Motion_Mode", 0.5f};
inline constexpr Above kRevealAmount{"Motion", 0.001f};
// The generic inertia stage moves the picture where `Inertia` is above 0 (FX_INERTIA_RUNS).
inline constexpr Above kInertiaRuns{"Inertia", 0.0f};
// A part of the effect's text behind a rest switch rests where its parameter is at most
// 0.001; a value that is no number keeps it.
inline constexpr float kRestSwitchThreshold = 0.001f;

inline bool studio3DDraws(float studio3D) { return kStudio3DDraws.holds(studio3D); }
inline bool revealRuns(float motionMode, float motion) {
  return kRevealChosen.holds(motionMode) && kRevealAmount.holds(motion);
}
inline bool inertiaRuns(float inertia) { return kInertiaRuns.holds(inertia); }
inline bool restSwitchActive(float value) { return !(value <= kRestSwitchThreshold); }

// The three rules above as GLSL definitions of boolean expressions over the uniforms.
std::string activityDefinitions();

}  // namespace pass
