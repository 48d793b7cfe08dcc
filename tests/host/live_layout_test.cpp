// The live host's window: the output scaled into the area beside the panel, centred, its
// aspect ratio kept; and the window a new session opens, which shows the output without bars.
#include <gtest/gtest.h>

#include <string>

#include "host/live/layout.h"

namespace {

constexpr int kPanel = 400;

std::string text(const tool::Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

TEST(LiveLayout, TheOutputFillsTheAreaBesideThePanelCentredWithItsAspectRatio) {
  struct Case {
    int windowW, windowH, outW, outH;
    const char* shown;
    const char* what;
  };
  const Case cases[] = {
      {1538, 640, 320, 180, "0,0 1138x640", "the same shape, scaled up: no bars"},
      {1538, 640, 160, 120, "142,0 853x640", "4:3 in a wide area: bars left and right"},
      {1538, 640, 90, 160, "389,0 360x640", "portrait: full height"},
      {1040, 640, 640, 360, "0,140 640x360", "wide in a square: bars above and below"},
      {1920, 1050, 1920, 1080, "0,97 1520x855", "larger than the area: scaled down"},
      {1400, 1, 16, 90, "499,0 1x1", "never thinner than a pixel"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(live::shownOutput(c.windowW, c.windowH, kPanel, c.outW, c.outH)), c.shown) << c.what;
  }
  // A window no wider than the panel has no room for the output.
  EXPECT_EQ(live::shownOutput(300, 640, kPanel, 640, 360).width, 0);
}

TEST(LiveLayout, ANewWindowShowsTheOutputWithoutBarsAndAtLeastAsTallAsThePanel) {
  struct Case {
    int outW, outH, windowW, windowH;
  };
  const Case cases[] = {
      {640, 360, 1538, 640},    // 1138 x 640 beside the panel: the output scaled up 1.78 times
      {160, 90, 1538, 640},     // the same shape, whatever its size
      {90, 160, 760, 640},      // portrait
      {1280, 720, 1680, 720},   // taller than the panel: shown at its own size
      {1920, 1080, 2320, 1080}, // (the window system may make it smaller: the output follows)
  };
  for (const Case& c : cases) {
    const auto size = live::windowSizeFor(c.outW, c.outH, kPanel, 640);
    EXPECT_EQ(size[0], c.windowW) << c.outW << "x" << c.outH;
    EXPECT_EQ(size[1], c.windowH) << c.outW << "x" << c.outH;
    const tool::Rect shown = live::shownOutput(size[0], size[1], kPanel, c.outW, c.outH);
    EXPECT_EQ(text(shown), "0,0 " + std::to_string(size[0] - kPanel) + "x" + std::to_string(size[1]));
  }
}

}  // namespace
