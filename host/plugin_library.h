#pragma once
// Loads an FFGL plug-in binary and speaks to it only through plugMain, as hosts do.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/ffgl.h"

namespace host {

struct ParamInfo {
  std::uint32_t index = 0;
  std::string name;
  std::string displayName;
  std::string group;  // code 50; empty when the plug-in gives none
  std::uint32_t type = 0;
  float defaultValue = 0;
  std::string defaultText;  // text and file parameters (types 100, 14): code 6 gives a string
  float min = 0, max = 0;
  std::vector<std::string> options;  // option labels (type 11)
  std::vector<float> optionValues;   // element values (code 36)
};

class PluginLibrary {
 public:
  // Loads the binary. With fresh = true a private copy of the file is loaded, so the
  // library's process-wide state starts anew (a host restarting, or a second plug-in).
  static std::unique_ptr<PluginLibrary> load(const std::string& path, bool fresh, std::string* error);
  ~PluginLibrary();

  ffgl::FFMixed call(std::uint32_t code, ffgl::FFMixed input, void* instance) const;
  ffgl::FFMixed call(std::uint32_t code, std::uint32_t value, void* instance = nullptr) const;
  ffgl::FFMixed callPtr(std::uint32_t code, const void* pointer, void* instance = nullptr) const;
  std::uint32_t callU(std::uint32_t code, std::uint32_t value, void* instance = nullptr) const {
    return call(code, value, instance).UIntValue;
  }

  // The start-up sequence of real hosts: SetLogCallback, 0, 34, 13, capabilities.
  bool initialise(std::string* error);
  // Code 2, as hosts send it before they unload a plug-in (the destructor sends it after a
  // successful initialise, with whatever context is current).
  void deinitialise();
  // Codes 4, 5, 15, 6, 41, 50, 51, 31, 35, 36 for every parameter.
  std::vector<ParamInfo> queryParameters() const;
  // Index of the parameter with this name or display name; -1 when absent.
  static int findParam(const std::vector<ParamInfo>& params, const std::string& name);

  bool hasSetLogCallback() const { return setLogCallback_ != nullptr; }

 private:
  PluginLibrary() = default;
  // A parameter's group (code 50) or display name (code 51); empty when the call fails.
  std::string paramString(std::uint32_t code, std::uint32_t index) const;

  void* handle_ = nullptr;
  bool initialised_ = false;
  std::string copyPath_;
  using PlugMainFn = ffgl::FFMixed (*)(std::uint32_t, ffgl::FFMixed, void*);
  using SetLogCallbackFn = void (*)(void (*)(const char*));
  PlugMainFn plugMain_ = nullptr;
  SetLogCallbackFn setLogCallback_ = nullptr;
};

}  // namespace host
