#pragma once
// What an effect switches on of the optional memory passes, and how they are sized.

namespace fx {

struct HistoryConfig {
  int count = 0;          // echo slots, 1 to 4; 0 = off
  float scale = 0.5f;     // echo size as a fraction of the viewport
  double interval = 0.1;  // seconds between captures when the effect has no `Delay`
};

struct PreConfig {
  bool enabled = false;
  float scale = 0.5f;            // of the render size
  long pixelCap = 1036800;       // 1440 x 720
  int fixedW = 0, fixedH = 0;    // a fixed size when fixedW > 0
};

struct StateConfig {
  bool enabled = false;
  float scale = 1.0f;  // of the viewport
  int iterations = 1;  // passes per frame
};

}  // namespace fx
