#pragma once
// The parameters the framework reads, as one frame reads them at its start: each subsystem's
// own settings, an option as the index of its label (the kit rounds the host's value once,
// when it is set). The framework's own parameters fill them through one table
// (fxbase/framework_params.h).
#include <optional>

#include "debris/debris_frame.h"
#include "fields/field_settings.h"

namespace fx {

struct FrameSettings {
  std::optional<fields::MotionSettings> motion;  // only when the framework registered its motion controls
  fields::MaskSettings mask;
  float inertia = 0.0f;                          // `Inertia`: physics, the inertia stage, debris
  std::optional<float> studio3D;                 // `Studio_3D`, when Studio 3D is offered
  debris::Settings debris;
  int renderScale = 0;                           // `Render_Scale`
  // The effect's own parameters the framework reads.
  std::optional<float> delay;       // its `Delay`, when it has one
  std::optional<float> pointCell;   // the grid pitch of its point table, when it asked for one
  unsigned activeRestSwitches = 0;  // bit i: the parameter of its rest switch i is active
};

}  // namespace fx
