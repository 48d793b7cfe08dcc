#pragma once
// Drivers differ in what they let a draw get away with: two sampler types on one texture
// unit, for one, draw on some and are refused on others. Builds made for the tests
// (TARNFX_VALIDATE_DRAWS) ask the driver before every draw whether the current program can
// run with the state as it stands, and stop the process with the driver's reason when it
// cannot. Other builds do nothing here.
namespace kit {

void validateBeforeDraw();

}  // namespace kit
