#pragma once
// Steadies the input's alpha over time at the input's resolution and, for the motion
// reveal, keeps a fading trail of the pixels that changed.
#include <optional>

#include "fields/field_rules.h"
#include "fields/field_settings.h"
#include "kit/lazy_program.h"
#include "kit/program.h"
#include "kit/quad.h"
#include "pass/frame_context.h"
#include "pass/ping_pong.h"
#include "pass/warm_up.h"

namespace fields {

class InputStabiliser {
 public:
  InputStabiliser();
  bool compile(const std::string& passVertex);
  // Runs the passes this frame's settings want (`motion` only with the framework's motion
  // controls). When the stabilising pass ran, frame.input becomes the stabilised picture
  // (same maxUV) for the rest of the frame.
  void run(pass::FrameContext& frame, const kit::Quad& quad, const MaskSettings& mask,
           const std::optional<MotionSettings>& motion);
  void release();

  // The newest reveal target's texture, or 0 when the reveal pair does not exist.
  unsigned revealTexture() const { return reveal_.valid() ? reveal_.newest().texture() : 0; }

 private:
  bool ensureTargets(const pass::PixelSize& size);
  bool ensureReveal();

  // The stabiliser's two versions: reading the input texel by texel where the target has
  // the input's allocated size, filtering it where the render size limits the target.
  kit::Program stabiliser_, stabiliserSameSize_;
  kit::LazyProgram revealProgram_;
  pass::PingPong stabilised_, reveal_;
  pass::PixelSize size_;
  pass::WarmUp stabiliserWarmUp_, revealWarmUp_;
  StabiliserActivity activity_;
};

}  // namespace fields
