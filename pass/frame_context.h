#pragma once
// What every pass of one frame needs to know about the frame.
#include "pass/render_rules.h"
#include "pass/viewport.h"

namespace pass {

struct FrameContext {
  // The host's output.
  unsigned hostFbo = 0;
  Viewport viewport;  // saved at the start of the frame

  // The picture the passes read: the host's input, or the stabilised input once it ran.
  unsigned input = 0;
  int inputHardwareW = 1, inputHardwareH = 1;
  float maxU = 1.0f, maxV = 1.0f;

  // Analysis fields.
  int fieldH = 16;
  float fieldTexelX() const { return 1.0f / static_cast<float>(kFieldWidth); }
  float fieldTexelY() const { return 1.0f / static_cast<float>(fieldH); }

  // Main program size.
  float scale = 1.0f;
  RenderSize render;
  bool internalRender = false;

  double hostTime = 0.0;
  float previousStep = FrameStep::kDefault;  // the step stored on the previous frame
  float step = FrameStep::kDefault;          // this frame's, once updated in the fields group
  float beatClock = 0.0f;
};

}  // namespace pass
