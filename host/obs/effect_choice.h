#pragma once
// The choice of effect in the filter's properties: a list of the FFGL plug-ins found (see
// effect_folders.h), Tarn Nodeweave by default.
#include <obs.h>

#include <string>
#include <vector>

namespace obsfx {

// The settings key of the chosen plug-in's path.
inline constexpr const char* kEffectKey = "effect";

// Where effects are looked for, with the environment of this process.
std::vector<std::string> effectFoldersHere(const std::string& moduleFolder);

// The path of Tarn Nodeweave in those folders; empty when it is in none.
std::string defaultEffectPath(const std::string& moduleFolder);

// The list of effects, with `chosen` in it even when it is not among those found (a file since
// removed), so that the properties show what the filter was told to run. Choosing another
// effect refreshes the properties: the new effect brings its own parameters.
void addEffectList(obs_properties_t* props, const std::string& chosen, const std::string& moduleFolder);

}  // namespace obsfx
