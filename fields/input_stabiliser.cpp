/*
 * Steadies the input picture over time at the input's resolution and, when the motion reveal runs,
 * compares the two newest stabilised frames into a fading reveal history. Both live in ping-pong
 * pairs sized by stabilisedSize; a size change drops both pairs and restarts both warm-ups. run
 * updates the activity flags before anything else so that a pass resuming after a pause warms up
 * again, then draws the stabiliser, then the reveal, and finally points frame.input at the
 * stabilised picture for the passes that follow.
 */
#include "fields/input_stabiliser.h"

#include "glsl_texts.h"
#include "kit/gl.h"
#include "pass/draw_pass.h"
#include "pass/shader_text.h"
#include "pass/texture_units.h"

namespace fields {

namespace units = pass::units;

// The reveal program is built lazily from its own vertex text, not from passVertex.
InputStabiliser::InputStabiliser() : revealProgram_(glsl::pass_quad_vertex, glsl::fields_reveal) {}

bool InputStabiliser::compile(const std::string& passVertex) {
  // One shader text is compiled twice, the second time with INPUT_SAME_SIZE defined after its
  // version line; both must succeed.
  return stabiliser_.compile(passVertex, glsl::fields_stabiliser) &&
         stabiliserSameSize_.compile(passVertex,
                                     pass::withLinesAfterVersion(glsl::fields_stabiliser, "#define INPUT_SAME_SIZE\n"));
}

bool InputStabiliser::ensureTargets(const pass::PixelSize& size) {
  if (size == size_ && stabilised_.valid()) return true;
  stabilised_.release();
  reveal_.release();
  // size_ names only a size the stabilised pair really has, because ensureReveal creates the
  // reveal pair at size_.
  size_ = pass::PixelSize{};
  stabiliserWarmUp_.restart();
  revealWarmUp_.restart();
  if (!stabilised_.create(size.width, size.height, GL_RGBA8)) {
    stabilised_.release();
    return false;
  }
  // Cleared so the colour rule never reads undefined texels on the first frame.
  stabilised_.clear(0, 0, 0, 0);
  size_ = size;
  return true;
}

bool InputStabiliser::ensureReveal() {
  if (!revealProgram_.ready()) return false;
  // The reveal pair is released by ensureTargets on a size change, so it is recreated here at the
  // new size.
  if (reveal_.valid()) return true;
  if (!reveal_.create(size_.width, size_.height, GL_RGBA8)) {
    reveal_.release();
    return false;
  }
  reveal_.clear(0, 0, 0, 0);
  revealWarmUp_.restart();
  return true;
}

void InputStabiliser::run(pass::FrameContext& frame, const kit::Quad& quad, const MaskSettings& mask,
                          const std::optional<MotionSettings>& motion) {
  const StabiliserWants wants = stabiliserWants(mask, motion);
  // Runs even when nothing is wanted, so a pause is recorded and the next start restarts the
  // warm-up.
  updateStabiliserActivity(wants, activity_, stabiliserWarmUp_, revealWarmUp_);
  if (!wants.any()) return;
  const pass::PixelSize size = stabilisedSize(frame.inputHardwareW, frame.inputHardwareH, frame.internalRender,
                                        pass::PixelSize{frame.render.width, frame.render.height});
  if (!ensureTargets(size)) return;
  // A reveal that cannot run this frame still lets the stabiliser run.
  const bool revealReady = wants.reveal && ensureReveal();

  // At full render size the target has the input's allocated size and reads texel by texel; a
  // reduced internal render picks the filtering version.
  const bool sameSize = size.width == frame.inputHardwareW && size.height == frame.inputHardwareH;
  kit::Program& stabiliser = sameSize ? stabiliserSameSize_ : stabiliser_;
  stabiliser.use();
  stabiliser.setFloat("amin", stabiliserRate(mask.edgeSmooth, frame.previousStep));
  stabiliser.setFloat("warm", stabiliserWarmUp_.warm());
  // Writes the older half while reading last frame's newest; the flip then makes this output the
  // newest.
  pass::drawPass(stabiliser, quad, stabilised_.older(),
                 {{units::kInput, frame.input}, {units::kPrevTex, stabilised_.newest().texture()}});
  stabilised_.flip();
  stabiliserWarmUp_.ran();

  if (revealReady) {
    kit::Program& reveal = revealProgram_.program();
    reveal.use();
    reveal.setVec2("texel", 1.0f / static_cast<float>(size_.width), 1.0f / static_cast<float>(size_.height));
    reveal.setFloat("thr", revealThreshold(motion->sens));
    reveal.setFloat("decay", trailDecay(motion->decay, frame.previousStep));
    // warm is 1 only once both warm-ups are done, since the reveal compares two stabilised frames.
    reveal.setFloat("warm", revealWarmUp_.done() && stabiliserWarmUp_.done() ? 1.0f : 0.0f);
    pass::drawPass(reveal, quad, reveal_.older(),
                   {{units::kCurTex, stabilised_.newest().texture()},
                    {units::kPrevTex, stabilised_.older().texture()},
                    {units::kHistTex, reveal_.newest().texture()}});
    reveal_.flip();
    revealWarmUp_.ran();
  }

  frame.input = stabilised_.newest().texture();
}

void InputStabiliser::release() {
  stabiliser_.release();
  stabiliserSameSize_.release();
  revealProgram_.release();
  stabilised_.release();
  reveal_.release();
  // The empty size forces ensureTargets to recreate both pairs on the next run.
  size_ = pass::PixelSize{};
  activity_ = StabiliserActivity{};
}

}  // namespace fields
