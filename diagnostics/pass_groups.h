#pragma once
// The groups a frame's passes are timed in, in frame order, and the name each goes by in
// the pass-timing line.

namespace diagnostics {

enum PassGroup : int { kStab, kFields, kHist, kPre, kState, kMain, kBlit, kDebris, kPassGroupCount };

inline constexpr const char* kPassGroupNames[kPassGroupCount] = {"stab",  "fields", "hist", "pre",
                                                                 "state", "main",   "blit", "debris"};

}  // namespace diagnostics
