#pragma once
// The composite's program for one material. Drawn on llvmpipe, a branch on a uniform runs
// every material's code under a lane mask; with the row's values as constants the compiler
// leaves out all but the material's own code and folds its constant terms.
#include <string>

namespace debris {

// debris/composite.glsl with MATERIAL_CONSTANTS defined and the composite's material values
// of `row` (0..9) declared as constants of the same names, in place of its material uniforms.
std::string compositeTextForRow(int row);

}  // namespace debris
