#pragma once
// The fixed GLSL texts that assembly puts around every effect text.
#include <string>

namespace shaders {

// The generic inertia stage moves the picture by at most this share of it per unit of
// `Inertia` (FX_INERTIA_LIMIT).
inline constexpr float kInertiaDisplacementLimit = 0.02f;

// The common library: shaders/common.glsl followed by shaders/relief.glsl (relief lighting
// uses the accessors, noise and compositing of the first part, so it comes after them),
// then the definitions the wrapper's stages test and use: their activity rules
// (pass/activity_rules.h) and FX_INERTIA_LIMIT.
// Starts with a new line and the line "// ------...------ TarnFX common".
const std::string& commonLibraryText();
// Guarded built-ins (fxPow, fxSqrt, ...). Never renamed by the safe-maths rewrite.
const char* safeMathText();
// The main program's entry point: a new line, then "void main()" running the inertia,
// Studio 3D and motion-reveal stages around fxMainTarn.
const char* wrapperMainText();
// Entry points of the pre and state programs: fxPre / fxState, clamped to a finite range.
const char* wrapperPreText();
const char* wrapperStateText();
// Entry point of the point-table program: fxPoint of the grid cell of each texel.
const char* wrapperPointsText();

}  // namespace shaders
