#include "effects/nodeweave.h"

#include "glsl_texts.h"

namespace effects {

namespace {
// Set-up values for the framework: Studio 3D offered, the "Light" debris row for Auto, and a
// scope that covers the whole frame by default.
constexpr int kStudio3DOffered = 1;
constexpr int kAutoDebrisRow = 6;
constexpr int kScopeFullFrame = 2;
// `Cell` counts pixels of a picture this high (the shader's grid pitch is Cell / 1080.0).
constexpr float kCellReferenceHeight = 1080.0f;
}  // namespace

IMAG_Nodeweave::IMAG_Nodeweave() {
  // Registration order is the host's parameter order.
  AddOptionParam("Mode", {"Overlay", "White"}, 0);
  AddRangeParam("Cell", 6.0f, 60.0f, 14.0f);  // pixels of a 1080-high picture
  AddRangeParam("Density", 0.0f, 1.0f, 0.8f);
  AddRangeParam("Link", 0.5f, 3.0f, 1.8f);  // longest link, in cells
  AddRangeParam("Hue", 0.0f, 1.0f, 0.6f);
  AddRangeParam("Fill", 0.0f, 1.0f, 0.5f);
  AddRangeParam("Volume_3D", 0.0f, 1.0f, 0.0f);
  AddRangeParam("Mix", 0.0f, 1.0f, 1.0f);
  // The grid points are worked out once per cell and frame, not by every pixel near them.
  EnablePointTable("Cell", kCellReferenceHeight);
  // The relief light of the finishing step does nothing at Volume_3D 0, the default.
  AddRestSwitch("Volume_3D", "FX_VOLUME_3D");
  DefineEffect(glsl::effects_nodeweave, kStudio3DOffered, kAutoDebrisRow, kScopeFullFrame);
}

IMAG_Nodeweave::~IMAG_Nodeweave() = default;

}  // namespace effects
