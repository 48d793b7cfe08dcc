// The kit's reading of a frame record: what makes a record unusable, and the sizes it holds.
#include "kit/host_frame.h"

#include <gtest/gtest.h>

namespace {

TEST(HostFrame, RecordWithoutAFirstInputIsRejected) {
  // Fields as the later test reads them: width, height, hardware width, hardware height, texture
  // handle.
  ffgl::FFGLTextureStruct texture{64, 32, 64, 32, 7};
  ffgl::FFGLTextureStruct* one[1] = {&texture};
  ffgl::FFGLTextureStruct* none[1] = {nullptr};
  const ffgl::FFGLViewportStruct viewport{0, 0, 64, 32};
  struct Case {
    const char* what;
    ffgl::ProcessOpenGLStruct record;
  };
  // Each record is {input count, texture list, host framebuffer}, with one requirement on the
  // first input broken.
  const Case cases[] = {
      {"no input counted", {0, one, 5}},
      {"no texture list", {1, nullptr, 5}},
      {"no first texture", {1, none, 5}},
  };
  // A null record pointer is rejected too.
  EXPECT_FALSE(kit::decodeHostFrame(nullptr, viewport));
  for (const Case& c : cases) EXPECT_FALSE(kit::decodeHostFrame(&c.record, viewport)) << c.what;
}

TEST(HostFrame, SizesAreHeldToIntsOfAtLeastOne) {
  struct Case {
    std::uint32_t hardwareW, hardwareH, viewportW, viewportH;
    int heldHardwareW, heldHardwareH, heldOutputW, heldOutputH;
  };
  // Zero sizes rise to 1. 0xFFFFFFFF and 0x80000000 do not fit an int and are held to 1 << 30, and
  // 1 << 30 itself passes unchanged.
  const Case cases[] = {
      {128, 64, 1280, 720, 128, 64, 1280, 720},
      {0, 0, 0, 0, 1, 1, 1, 1},
      {0xFFFFFFFFu, 1u << 30, 0xFFFFFFFFu, 0x80000000u, 1 << 30, 1 << 30, 1 << 30, 1 << 30},
  };
  for (const Case& c : cases) {
    ffgl::FFGLTextureStruct texture{100, 50, c.hardwareW, c.hardwareH, 9};
    // Only the first input is needed; a null second entry must not make the record unusable.
    ffgl::FFGLTextureStruct* inputs[2] = {&texture, nullptr};
    const ffgl::ProcessOpenGLStruct record{2, inputs, 11};
    // The viewport offsets 3 and 4 do not change the output size; only the viewport's width and
    // height set it.
    const auto frame = kit::decodeHostFrame(&record, ffgl::FFGLViewportStruct{3, 4, c.viewportW, c.viewportH});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->inputTexture, 9u);
    EXPECT_EQ(frame->hostFbo, 11u);
    EXPECT_EQ(frame->inputWidth, 100u);
    EXPECT_EQ(frame->inputHeight, 50u);
    EXPECT_EQ(frame->inputHardwareWidth, c.heldHardwareW);
    EXPECT_EQ(frame->inputHardwareHeight, c.heldHardwareH);
    EXPECT_EQ(frame->outputWidth, c.heldOutputW);
    EXPECT_EQ(frame->outputHeight, c.heldOutputH);
    // maxU is the picture's share of the allocation, e.g. 100 / 128 = 0.78125; with a held width
    // of 1 it is 100.
    EXPECT_FLOAT_EQ(frame->maxU(), 100.0f / static_cast<float>(c.heldHardwareW));
    EXPECT_FLOAT_EQ(frame->maxV(), 50.0f / static_cast<float>(c.heldHardwareH));
  }
}

}  // namespace
