#pragma once
namespace kit {
// Puts the context back into the state hosts expect between calls: no program, unit 0
// active, no texture on the units the plug-in uses, no vertex array or buffer bound.
// Framebuffer and viewport are left as they are (the host's).
void restoreHostState();
}  // namespace kit
