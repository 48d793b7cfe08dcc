#pragma once
// Tarn Nodeweave: a network of dots on a jittered, wobbling grid, joined by thin lines, laid
// over the dimmed (or white) picture where the subject is. All drawing is in its shader.
#include "fxbase/fx_base.h"

namespace effects {

class IMAG_Nodeweave : public fx::FXBase {
 public:
  IMAG_Nodeweave();
  ~IMAG_Nodeweave() override;
};

}  // namespace effects
