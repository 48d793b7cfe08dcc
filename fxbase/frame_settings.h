#pragma once
// The framework's parameters as one frame reads them. Where each one sits in the parameter
// list is found once, when DefineEffect has registered them; every frame reads them all at
// its start into one FrameSettings value. Their defaults live where DefineEffect registers
// them, and nowhere else.
#include <optional>
#include <string>
#include <vector>

#include "kit/params.h"

namespace fx {

// `Motion_Mode`, `Motion`, `Motion_Sens`, `Motion_Decay`: the framework's motion controls.
struct MotionSettings {
  float mode = 0.0f;
  float amount = 0.0f;
  float sens = 0.0f;
  float decay = 0.0f;
};

struct FrameSettings {
  std::optional<MotionSettings> motion;  // only when the framework registered its motion controls
  float debris = 0.0f;      // `Debris`
  float collide = 0.0f;     // `Collide`
  float ground = 0.0f;      // `Ground`
  float material = 0.0f;    // `Material`, as the host sent it
  float edgeSmooth = 0.0f;  // `Edge_Smooth`
  float inertia = 0.0f;     // `Inertia`
  float scope = 0.0f;       // `Scope`
  float maskSource = 0.0f;  // `Mask_Source`
  float lumaKey = 0.0f;     // `Luma_Key`
  float renderScale = 0.0f; // `Render_Scale`
  std::optional<float> delay;  // the effect's own `Delay`, when it has one
  std::optional<float> studio3D;   // `Studio_3D`, when Studio 3D is offered
  std::optional<float> pointCell;  // the grid pitch of the effect's point table, when it asked for one
  unsigned activeRestSwitches = 0;  // bit i: the parameter of the effect's rest switch i is above 0.001
};

// Whether Studio 3D draws this frame: offered and above 0.001, the main program's own test.
inline bool studio3DDraws(const FrameSettings& s) { return s.studio3D && *s.studio3D > 0.001f; }

// The effect's own parameters the framework reads, by name (empty: none).
struct EffectParamNames {
  std::string pointCell;                  // the point table's grid pitch
  std::vector<std::string> restSwitches;  // the parameters of the effect's rest switches
};

class FrameworkParams {
 public:
  // Finds each parameter by its name (the first of that name); the motion controls only
  // when the framework registered them. A rest-switch parameter that does not exist never
  // rests.
  void resolve(const kit::ParamList& params, bool withMotion, const EffectParamNames& effect);
  FrameSettings read(const kit::ParamList& params) const;

 private:
  struct Motion {
    int mode = -1, amount = -1, sens = -1, decay = -1;
  };
  std::optional<Motion> motion_;
  int debris_ = -1, collide_ = -1, ground_ = -1, material_ = -1, edgeSmooth_ = -1, inertia_ = -1, scope_ = -1,
      maskSource_ = -1, lumaKey_ = -1, renderScale_ = -1, delay_ = -1, studio3D_ = -1, pointCell_ = -1;
  std::vector<int> restSwitches_;
};

}  // namespace fx
