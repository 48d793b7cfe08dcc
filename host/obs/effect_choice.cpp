#include "host/obs/effect_choice.h"

#include <cstdlib>

#include "host/obs/effect_folders.h"

namespace obsfx {

namespace {

constexpr const char* kPathVariable = "TARNFX_FFGL_PATH";

// The properties are built anew with the new effect's parameters.
bool effectChosen(obs_properties_t*, obs_property_t*, obs_data_t*) { return true; }

}  // namespace

std::vector<std::string> effectFoldersHere(const std::string& moduleFolder) {
  return effectFolders(moduleFolder, std::getenv(kPathVariable), std::getenv("HOME"));
}

std::string defaultEffectPath(const std::string& moduleFolder) {
  return defaultEffect(findEffects(effectFoldersHere(moduleFolder)));
}

void addEffectList(obs_properties_t* props, const std::string& chosen, const std::string& moduleFolder) {
  obs_property_t* list =
      obs_properties_add_list(props, kEffectKey, "Effect", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
  const std::vector<std::string> folders = effectFoldersHere(moduleFolder);
  std::string where = "FFGL plug-ins found in";
  for (std::size_t i = 0; i < folders.size(); ++i) where += (i ? ", " : " ") + folders[i];
  obs_property_set_long_description(list, where.c_str());
  bool listed = false;
  for (const EffectFile& f : findEffects(folders)) {
    obs_property_list_add_string(list, f.label.c_str(), f.path.c_str());
    listed = listed || f.path == chosen;
  }
  if (!listed && !chosen.empty()) obs_property_list_add_string(list, chosen.c_str(), chosen.c_str());
  obs_property_set_modified_callback(list, effectChosen);
}

}  // namespace obsfx
