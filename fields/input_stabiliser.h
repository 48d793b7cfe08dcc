#pragma once
// Steadies the input's alpha over time at the input's resolution and, for the motion
// reveal, keeps a fading trail of the pixels that changed.
#include "fields/field_rules.h"
#include "fields/warm_up.h"
#include "fxbase/frame_context.h"
#include "fxbase/ping_pong.h"
#include "kit/program.h"
#include "kit/quad.h"

namespace fx {

struct StabiliserSettings {
  StabiliserWants wants;
  float edgeSmooth = 0.8f;
  float motionSens = 0.6f;
  float motionDecay = 0.92f;
};

class InputStabiliser {
 public:
  bool compile(const std::string& passVertex);
  // Runs the wanted passes. When the stabilising pass ran, frame.input becomes the
  // stabilised picture (same maxUV) for the rest of the frame.
  void run(FrameContext& frame, const kit::Quad& quad, const StabiliserSettings& settings);
  void release();

  // The newest reveal target's texture, or 0 when the reveal pair does not exist.
  unsigned revealTexture() const { return reveal_.valid() ? reveal_.newest().texture() : 0; }

 private:
  bool ensureTargets(const PixelSize& size);
  bool ensureReveal();

  std::string passVertex_;
  kit::Program stabiliser_, revealProgram_;
  bool revealFailed_ = false;
  PingPong stabilised_, reveal_;
  PixelSize size_;
  WarmUp stabiliserWarmUp_, revealWarmUp_;
  StabiliserActivity activity_;
};

}  // namespace fx
