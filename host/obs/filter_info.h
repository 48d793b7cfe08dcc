#pragma once
// The filter as OBS registers it: "FFGL Effect", a video filter whose callbacks forward to
// FfglFilter.
#include <obs.h>

#include <string>

namespace obsfx {

// The source type record; `moduleFolder` is where the module lies (effects are looked for
// there first). The record and the folder it keeps live until OBS frees the type.
obs_source_info ffglFilterInfo(const std::string& moduleFolder);

}  // namespace obsfx
