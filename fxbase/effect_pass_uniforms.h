#pragma once
// What the programs built from the effect's own text (main, pre, state, point table) get
// each frame: the kit's uniforms at a given resolution, the values that go with the
// framework's fields, and the fields themselves as inputs.
#include "kit/program.h"
#include "kit/standard_uniforms.h"
#include "pass/draw_pass.h"
#include "pass/frame_context.h"

namespace fx {

// This frame's newest field textures.
struct FieldTextures {
  unsigned mask = 0;
  unsigned motion = 0;  // 0 when motion is off
  unsigned phys = 0;
};

// `program` must be in use.
void sendEffectPassUniforms(kit::Program& program, const pass::FrameContext& frame,
                            const kit::StandardUniforms& uniforms, float resolutionW, float resolutionH);

// The picture and the fields, as every such program reads them (the motion field only when
// motion is on).
pass::Inputs effectPassInputs(const pass::FrameContext& frame, const FieldTextures& fields);

}  // namespace fx
