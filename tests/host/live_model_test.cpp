// The live host's parameter values (only changes go to the plug-in) and its beat clock.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/live/beat_clock.h"
#include "host/live/param_model.h"

namespace {

using Changes = std::vector<std::pair<std::uint32_t, float>>;

std::vector<host::ParamInfo> params() {
  std::vector<host::ParamInfo> p(3);
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i].index = static_cast<std::uint32_t>(i);
    p[i].defaultValue = static_cast<float>(i) * 0.5f;
  }
  return p;
}

TEST(ParamModel, SendsChangedValuesOnlyOnce) {
  live::ParamModel model(params());
  EXPECT_TRUE(model.takeChanges().empty());  // a new instance starts at the defaults
  model.set(2, 0.25f);
  model.set(0, 0.0f);  // its default: nothing to send
  model.set(7, 3.0f);  // no such parameter
  EXPECT_EQ(model.takeChanges(), (Changes{{2, 0.25f}}));
  EXPECT_TRUE(model.takeChanges().empty());
  model.setAll({0.75f, 0.5f, 0.25f, 9.0f});
  EXPECT_EQ(model.takeChanges(), (Changes{{0, 0.75f}}));
  model.resetToDefaults();
  EXPECT_EQ(model.takeChanges(), (Changes{{0, 0.0f}, {2, 1.0f}}));
  EXPECT_EQ(model.values(), (std::vector<float>{0.0f, 0.5f, 1.0f}));
}

TEST(BeatClock, FixedTempoRunsBarsOfFourBeats) {
  live::BeatClock beat(120);  // a beat every 0.5 s, a bar every 2 s
  EXPECT_FLOAT_EQ(beat.barPhase(0.0), 0.0f);
  EXPECT_FLOAT_EQ(beat.barPhase(0.5), 0.25f);
  EXPECT_FLOAT_EQ(beat.barPhase(3.0), 0.5f);
  beat.setBpm(5000);
  EXPECT_EQ(beat.bpm(), 999);
}

TEST(BeatClock, TapsSetTheTempoAndStartTheBar) {
  live::BeatClock beat(120);
  for (double t : {10.0, 10.4, 10.8, 11.2}) beat.tap(t);
  EXPECT_NEAR(beat.bpm(), 150.0, 1e-9);
  EXPECT_FLOAT_EQ(beat.barPhase(10.0), 0.0f);   // the first tap of the run starts a bar
  EXPECT_FLOAT_EQ(beat.barPhase(11.2), 0.75f);  // three beats later
  // After a pause a new run starts from its own first tap; one tap alone keeps the tempo.
  beat.tap(20.0);
  EXPECT_NEAR(beat.bpm(), 150.0, 1e-9);
  EXPECT_FLOAT_EQ(beat.barPhase(20.0), 0.0f);
  // Only the last four taps count.
  for (double t : {20.5, 21.0, 21.5, 22.0, 22.3, 22.6, 22.9}) beat.tap(t);
  EXPECT_NEAR(beat.bpm(), 200.0, 1e-6);
}

}  // namespace
