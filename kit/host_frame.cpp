#include "kit/host_frame.h"

#include <algorithm>

namespace kit {

namespace {
// Sizes beyond this cannot be allocated anyway; the bound keeps them ints.
constexpr std::uint32_t kMaxSide = 1u << 30;

int heldSide(std::uint32_t side) { return std::max(1, static_cast<int>(std::min(side, kMaxSide))); }
}  // namespace

std::optional<HostFrame> decodeHostFrame(const ffgl::ProcessOpenGLStruct* record,
                                         const ffgl::FFGLViewportStruct& viewport) {
  if (!record || record->numInputTextures == 0 || !record->inputTextures || !record->inputTextures[0]) {
    return std::nullopt;
  }
  const ffgl::FFGLTextureStruct& input = *record->inputTextures[0];
  HostFrame frame;
  frame.inputTexture = input.Handle;
  frame.inputWidth = input.Width;
  frame.inputHeight = input.Height;
  frame.inputHardwareWidth = heldSide(input.HardwareWidth);
  frame.inputHardwareHeight = heldSide(input.HardwareHeight);
  frame.hostFbo = record->HostFBO;
  frame.outputWidth = heldSide(viewport.width);
  frame.outputHeight = heldSide(viewport.height);
  return frame;
}

}  // namespace kit
