#pragma once
// One full-screen pass: target, viewport, inputs, draw, units unbound again. The caller
// binds the program and sets its other uniforms first.
#include <array>
#include <cstddef>
#include <initializer_list>

#include "kit/gl_state.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "kit/render_target.h"
#include "pass/frame_context.h"
#include "pass/texture_units.h"
#include "pass/viewport.h"

namespace pass {

// A texture a pass reads, and the sampler that reads it (an entry of pass/texture_units.h).
struct Input {
  Sampler sampler;
  unsigned texture;
};

// A pass's inputs. Each texture is bound on its sampler's unit and the program's sampler is
// pointed at that unit; a texture of 0 leaves the unit empty.
class Inputs {
 public:
  Inputs(std::initializer_list<Input> inputs) {
    for (const Input& in : inputs) add(in.sampler, in.texture);
  }
  // Inputs the program reads only on some frames are added when they are there.
  void add(const Sampler& sampler, unsigned texture) {
    if (count_ < inputs_.size()) inputs_[count_++] = Input{sampler, texture};
  }
  const Input* begin() const { return inputs_.data(); }
  const Input* end() const { return inputs_.data() + count_; }

 private:
  // A program reads at most one texture per unit the kit guards.
  std::array<Input, kit::kTextureUnitsUsed> inputs_{};
  std::size_t count_ = 0;
};

// Binds the inputs and sets their samplers in `program` (in use); unbindInputs puts 0 back
// on their units. Both leave unit 0 active.
void bindInputs(kit::Program& program, const Inputs& inputs);
void unbindInputs(const Inputs& inputs);

// Draws into `target` (viewport = the whole target).
void drawPass(kit::Program& program, const kit::Quad& quad, const kit::RenderTarget& target, const Inputs& inputs);
// The same with the inputs bound already, for several draws of one program that read the
// same inputs.
void drawInto(const kit::Quad& quad, const kit::RenderTarget& target);
// Draws into framebuffer `fbo` with the given viewport.
void drawPass(kit::Program& program, const kit::Quad& quad, unsigned fbo, const Viewport& viewport,
              const Inputs& inputs);

// Where every pass group leaves the frame: the host's framebuffer bound, the saved viewport set.
void bindOutput(const FrameContext& frame);

}  // namespace pass
