#pragma once
// What the programs built from the effect's own text besides the main program (pre, state,
// point table) get each frame: the kit's uniforms at a given resolution, then the framework's
// field samplers on their units and the values that go with them.
#include "kit/program.h"
#include "kit/standard_uniforms.h"
#include "pass/frame_context.h"

namespace fx {

// `program` must be in use. `motion`: the motion field is there to be read.
void sendEffectPassUniforms(kit::Program& program, const pass::FrameContext& frame, bool motion,
                            const kit::StandardUniforms& uniforms, float resolutionW, float resolutionH);

}  // namespace fx
