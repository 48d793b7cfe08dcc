#pragma once
// What every program built on the kit's fragment prelude and parameter uniforms reads each
// frame: the clock, the output size and one uniform per parameter.
#include "kit/frame_clock.h"
#include "kit/params.h"
#include "kit/program.h"

namespace kit {

struct StandardUniforms {
  const FrameClock& clock;
  const ParamList& params;
  float width = 0.0f;  // `resolution`
  float height = 0.0f;

  // The default uniforms, then one per parameter, into `program` (bound by the caller).
  void send(Program& program) const;
};

}  // namespace kit
