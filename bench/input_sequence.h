#pragma once
// The benchmark's input: a cut-out figure with alpha sliding back and forth across an
// otherwise transparent picture, as a keyed camera feed would arrive. The frames are made
// once and kept as textures, so no upload happens while a frame is timed.
#include <string>
#include <vector>

#include "host/host_gl.h"

namespace bench {

class InputSequence {
 public:
  // `cutOutPng` is used when it can be read; otherwise a soft-edged figure is drawn.
  bool create(int width, int height, const std::string& cutOutPng, int positions = 12);
  void release();
  // The texture for frame i: the figure moves one step per frame, back and forth.
  const host::InputTexture& frame(int i) const;
  bool usedPng() const { return usedPng_; }

 private:
  std::vector<host::InputTexture> frames_;
  bool usedPng_ = false;
};

}  // namespace bench
