// The live host's window: the output scaled into the area beside the panel, centred, its
// aspect ratio kept; and the window a new session opens, which shows the output without bars.
#include <gtest/gtest.h>

#include <string>

#include "host/live/layout.h"

namespace {

using live::Box;

std::string text(const Box& b) {
  return std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + "x" +
         std::to_string(b.height);
}

TEST(LiveLayout, TheOutputFillsTheAreaBesideThePanelCentredWithItsAspectRatio) {
  struct Case {
    Box area;
    int picW, picH;
    Box shown;
    const char* what;
  };
  const Case cases[] = {
      {{0, 0, 1138, 640}, 320, 180, {0, 0, 1138, 640}, "the same shape, scaled up: no bars"},
      {{0, 0, 1138, 640}, 160, 120, {142, 0, 853, 640}, "4:3 in a wide area: bars left and right"},
      {{0, 0, 1138, 640}, 90, 160, {389, 0, 360, 640}, "portrait: full height"},
      {{0, 0, 640, 640}, 640, 360, {0, 140, 640, 360}, "wide in a square: bars above and below"},
      {{0, 0, 1520, 1050}, 1920, 1080, {0, 97, 1520, 855}, "larger than the area: scaled down"},
      {{0, 0, 1000, 1}, 16, 90, {499, 0, 1, 1}, "never thinner than a pixel"},
      {{0, 0, 0, 640}, 640, 360, {0, 0, 0, 0}, "no area beside the panel: nothing shown"},
      {{0, 0, 640, 640}, 0, 360, {0, 0, 0, 0}, "an empty picture: nothing shown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(live::fitCentred(c.area, c.picW, c.picH)), text(c.shown)) << c.what;
  }
}

TEST(LiveLayout, ThePanelTakesTheRightEdgeAndTheOutputTheRest) {
  EXPECT_EQ(text(live::outputArea(1538, 640, 400)), text({0, 0, 1138, 640}));
  EXPECT_EQ(text(live::outputArea(300, 640, 400)), text({0, 0, 0, 640}));  // narrower than the panel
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
    const auto size = live::windowSizeFor(c.outW, c.outH, 400, 640);
    EXPECT_EQ(size[0], c.windowW) << c.outW << "x" << c.outH;
    EXPECT_EQ(size[1], c.windowH) << c.outW << "x" << c.outH;
    const Box shown = live::fitCentred(live::outputArea(size[0], size[1], 400), c.outW, c.outH);
    EXPECT_EQ(shown.x, 0);
    EXPECT_EQ(shown.y, 0);
  }
}

}  // namespace
