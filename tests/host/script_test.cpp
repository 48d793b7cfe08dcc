// The live host's scripts: what each line reads as, what is refused with which line number,
// and when each step falls due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/live/script.h"

namespace {

using Kind = live::Step::Kind;

std::vector<live::Step> parse(const std::string& text) {
  std::vector<live::Step> steps;
  std::string error;
  EXPECT_TRUE(live::parseScript(text, steps, &error)) << error;
  return steps;
}

TEST(Script, ReadsEveryStep) {
  const auto steps = parse(
      "# a comment line\n"
      "set Volume 3D=0.5   # names may hold spaces\n"
      "\n"
      "  wait 12\n"
      "load \"my presets/warm.json\"\n"
      "save out.json\n"
      "screenshot a.png\n"
      "window-shot w.png\n"
      "size 640x360\n"
      "input-size 320X180\n"
      "record clip.mp4\n"
      "stop\n"
      "tap\n"
      "click \"Motion Sens\" 0.25\n"
      "quit\n");
  ASSERT_EQ(steps.size(), 13u);
  EXPECT_EQ(steps[0].kind, Kind::Set);
  EXPECT_EQ(steps[0].text, "Volume 3D=0.5");
  EXPECT_EQ(steps[0].line, 2);
  EXPECT_EQ(steps[1].kind, Kind::Wait);
  EXPECT_EQ(steps[1].count, 12);
  EXPECT_EQ(steps[2].kind, Kind::Load);
  EXPECT_EQ(steps[2].text, "my presets/warm.json");
  EXPECT_EQ(steps[6].kind, Kind::Size);
  EXPECT_EQ(steps[6].count, 640);
  EXPECT_EQ(steps[6].height, 360);
  EXPECT_EQ(steps[7].kind, Kind::InputSize);
  EXPECT_EQ(steps[7].height, 180);
  EXPECT_EQ(steps[11].kind, Kind::Click);
  EXPECT_EQ(steps[11].text, "Motion Sens");
  EXPECT_FLOAT_EQ(steps[11].share, 0.25f);
  EXPECT_EQ(steps[12].kind, Kind::Quit);
  EXPECT_EQ(steps[12].line, 15);
}

TEST(Script, RefusesWhatItCannotReadWithTheLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"wait 1\nwobble 3\n", "line 2: unknown step \"wobble\""},
      {"wait -1", "line 1: wait takes a number of frames, 0 or more"},
      {"wait soon", "line 1: wait takes a number of frames"},
      {"size 640", "line 1: size takes WxH"},
      {"size 0x10", "line 1: size takes WxH"},
      {"set Cell", "line 1: set takes NAME=VALUE"},
      {"load", "line 1: load takes a file name"},
      {"click Cell", "line 1: click takes a parameter name and a share"},
      {"click Cell 1.5", "line 1: click takes a parameter name and a share"},
      {"quit now", "line 1: quit takes nothing"},
  };
  for (const auto& c : cases) {
    std::vector<live::Step> steps(1);
    std::string error;
    EXPECT_FALSE(live::parseScript(c.text, steps, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << "\n  said: " << error;
    EXPECT_EQ(steps.size(), 1u) << "changed on failure: " << c.text;
  }
}

TEST(Script, StepsFallDueAfterTheirWaits) {
  live::ScriptRunner runner(parse("set A=1\nset B=2\nwait 3\nwait 0\nscreenshot a.png\nwait 1\nquit\n"));
  auto lines = [](const std::vector<live::Step>& steps) {
    std::vector<int> out;
    for (const live::Step& s : steps) out.push_back(s.line);
    return out;
  };
  EXPECT_EQ(lines(runner.due(0)), (std::vector<int>{1, 2}));  // before the first frame
  EXPECT_TRUE(runner.due(1).empty());
  EXPECT_TRUE(runner.due(2).empty());
  EXPECT_EQ(lines(runner.due(3)), (std::vector<int>{5}));
  EXPECT_FALSE(runner.finished());
  EXPECT_EQ(lines(runner.due(4)), (std::vector<int>{7}));
  EXPECT_TRUE(runner.finished());
  EXPECT_TRUE(runner.due(5).empty());
}

}  // namespace
