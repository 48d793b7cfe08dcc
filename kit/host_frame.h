#pragma once
// One frame as the host hands it over, decoded from its record into plain values and
// checked, so that nothing above the kit reads a host record.
#include <cstdint>
#include <optional>

#include "kit/ffgl.h"

namespace kit {

struct HostFrame {
  unsigned inputTexture = 0;  // GL name of the first input
  // The picture's size inside the input texture, as the host gives it.
  std::uint32_t inputWidth = 0;
  std::uint32_t inputHeight = 0;
  // The texture's allocated size, held to 1 .. 2^30.
  int inputHardwareWidth = 1;
  int inputHardwareHeight = 1;
  unsigned hostFbo = 0;  // the framebuffer the host reads the frame from
  // The viewport size the host gave the instance (at creation, then by resizing), held to
  // 1 .. 2^30.
  int outputWidth = 1;
  int outputHeight = 1;

  // The picture's extent in texture coordinates (`maxUV`).
  float maxU() const { return static_cast<float>(inputWidth) / static_cast<float>(inputHardwareWidth); }
  float maxV() const { return static_cast<float>(inputHeight) / static_cast<float>(inputHardwareHeight); }
};

// The frame a record describes on an instance with this viewport; nothing when the record has
// no first input.
std::optional<HostFrame> decodeHostFrame(const ffgl::ProcessOpenGLStruct* record,
                                         const ffgl::FFGLViewportStruct& viewport);

}  // namespace kit
