// The host boundary: decodes each call, checks instance, index and record, forwards to the
// plug-in object and maps the result back. Bad input gets FF_FAIL or a fixed fallback.
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "kit/dispatch_export.h"
#include "kit/exit_safe.h"
#include "kit/ffgl.h"
#include "kit/gl_loader.h"
#include "kit/gl_state.h"
#include "kit/plugin.h"
#include "kit/plugin_info.h"
#include "kit/program_cache.h"
#include "platform/platform.h"

using namespace ffgl;

namespace kit {
namespace {

FFMixed fromU(std::uint32_t v) {
  FFMixed m;
  m.PointerValue = nullptr;
  m.UIntValue = v;
  return m;
}
FFMixed fromPtr(const void* p) {
  FFMixed m;
  m.PointerValue = const_cast<void*>(p);
  return m;
}
FFMixed fromFloat(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return fromU(bits);
}
FFMixed fail() { return fromU(FF_FAIL); }
float toFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Process-wide state of the boundary.
struct Registry {
  std::mutex mutex;
  std::unique_ptr<Plugin> prototype;
  std::vector<Plugin*> instances;
  // The host's logging function, kept as hosts expect and never called: the few error lines
  // go to the debugger output and standard output.
  void (*logCallback)(const char*) = nullptr;
  // Instances the host never deinstantiated go with the library. Their destructors make no
  // GL call; their GL objects go with the host's contexts.
  ~Registry() {
    for (Plugin* p : instances) delete p;
  }
};
// Null once destroyed during process exit: from then on there is no live instance.
Registry* registry() { return ExitSafe<Registry>::get(); }

Plugin* prototype() {
  Registry* r = registry();
  if (!r) return nullptr;
  std::lock_guard<std::mutex> lock(r->mutex);
  if (!r->prototype) r->prototype.reset(pluginDescriptor().create());
  return r->prototype.get();
}

bool isLive(const void* instance) {
  Registry* r = registry();
  if (!instance || !r) return false;
  std::lock_guard<std::mutex> lock(r->mutex);
  for (Plugin* p : r->instances) {
    if (p == instance) return true;
  }
  return false;
}

// For codes that answer from an instance when one is given, else from the prototype.
// A non-null handle that is not a live instance is an error.
Plugin* instanceOrPrototype(void* instance) {
  if (!instance) return prototype();
  return isLive(instance) ? static_cast<Plugin*>(instance) : nullptr;
}

Plugin* liveInstance(void* instance) { return isLive(instance) ? static_cast<Plugin*>(instance) : nullptr; }

// Copies at most `size` bytes of `text`, without a terminator (codes 50 and 51).
FFMixed copyString(const GetStringStruct* rec, const Plugin* owner, bool displayName) {
  if (!rec || rec->maxToWrite == 0 || !rec->address || !owner) return fail();
  if (!owner->Params().valid(rec->parameterNumber)) return fromU(FF_SUCCESS);
  const Param& p = owner->Params().at(rec->parameterNumber);
  const std::string& text = displayName ? p.displayName : std::string();
  const std::size_t n = text.size() < rec->maxToWrite ? text.size() : rec->maxToWrite;
  if (n) std::memcpy(rec->address, text.data(), n);
  return fromU(FF_SUCCESS);
}

FFMixed instantiate(const FFGLViewportStruct* viewport) {
  const FFMixed failure = fromPtr(reinterpret_cast<void*>(static_cast<std::uintptr_t>(FF_FAIL)));
  if (!viewport || !registry()) return failure;
  std::unique_ptr<Plugin> inst(pluginDescriptor().create());
  if (!inst) return failure;
  inst->ApplyDefaults();
  if (!ensureGlLoaded()) return failure;
  FFResult result = FF_FAIL;
  {
    const HostStateGuard hostState;
    result = inst->InitGL(*viewport);
  }
  Registry* r = registry();
  if (result != FF_SUCCESS || !r) return failure;
  std::lock_guard<std::mutex> lock(r->mutex);
  r->instances.push_back(inst.get());
  return fromPtr(inst.release());
}

FFMixed deinstantiate(void* instance) {
  Plugin* p = nullptr;
  if (Registry* r = registry()) {
    std::lock_guard<std::mutex> lock(r->mutex);
    for (auto it = r->instances.begin(); it != r->instances.end(); ++it) {
      if (*it == instance) {
        p = *it;
        r->instances.erase(it);
        break;
      }
    }
  }
  if (!p) return fail();
  {
    const HostStateGuard hostState;
    p->DeInitGL();
  }
  delete p;
  return fromU(FF_SUCCESS);
}

// Code 10; the input counts need the prototype.
FFMixed capability(std::uint32_t cap) {
  switch (cap) {
    case FF_CAP_SET_TIME:
      return fromU(pluginDescriptor().supportsSetTime ? FF_TRUE : FF_FALSE);
    case FF_CAP_MINIMUM_INPUT_FRAMES: {
      const Plugin* proto = prototype();
      return proto ? fromU(proto->MinInputs()) : fail();
    }
    case FF_CAP_MAXIMUM_INPUT_FRAMES: {
      const Plugin* proto = prototype();
      return proto ? fromU(proto->MaxInputs()) : fail();
    }
    default:
      return fromU(FF_FALSE);
  }
}

// The parameter queries answered from the prototype's list only.
FFMixed prototypeQuery(std::uint32_t code, FFMixed input, const ParamList& ps) {
  const std::uint32_t value = input.UIntValue;
  switch (code) {
    case FF_GET_NUM_PARAMETERS:
      return fromU(static_cast<std::uint32_t>(ps.size()));
    case FF_GET_PARAMETER_NAME:
      return ps.valid(value) ? fromPtr(ps.at(value).name.c_str()) : fail();
    case FF_GET_PARAMETER_DEFAULT: {
      if (!ps.valid(value)) return fail();
      const Param& p = ps.at(value);
      return p.isText() ? fromPtr(p.text.c_str()) : fromFloat(p.defaultValue);
    }
    case FF_GET_PARAMETER_TYPE:
      return ps.valid(value) ? fromU(ps.at(value).type) : fail();
    case FF_GET_PARAMETER_USAGE:
      return ps.valid(value) ? fromU(0) : fail();
    case FF_GET_RANGE: {
      auto* rec = static_cast<GetRangeStruct*>(input.PointerValue);
      if (!rec || !ps.valid(rec->parameterNumber)) return fail();
      rec->min = ps.at(rec->parameterNumber).min;
      rec->max = ps.at(rec->parameterNumber).max;
      return fromU(FF_SUCCESS);
    }
    default:
      return fail();
  }
}

// Codes 35 and 36: an option's label, or its value (the element's index).
FFMixed optionElement(const GetParameterElementStruct* rec, const Plugin* owner, bool wantName) {
  const FFMixed bad = wantName ? fromPtr(nullptr) : fail();
  if (!rec || !owner || !owner->Params().valid(rec->ParameterNumber)) return bad;
  const Param& p = owner->Params().at(rec->ParameterNumber);
  if (!p.isOption() || rec->ElementNumber >= p.options.size()) return bad;
  return wantName ? fromPtr(p.options[rec->ElementNumber].c_str())
                  : fromFloat(static_cast<float>(rec->ElementNumber));
}

// Code 37. Our option elements carry fixed values (their index): a request for an element
// that exists succeeds and changes nothing.
FFMixed setElementValue(const SetParameterElementValueStruct* rec, const Plugin& inst) {
  if (!rec || !inst.Params().valid(rec->ParameterNumber)) return fail();
  const Param& p = inst.Params().at(rec->ParameterNumber);
  const std::size_t elements = p.isOption() ? p.options.size() : 1u;
  return rec->ElementNumber < elements ? fromU(FF_SUCCESS) : fail();
}

// Code 8: text and file parameters take a text pointer, every other one a float.
FFMixed setParameter(const SetParameterStruct* rec, Plugin& inst) {
  if (!rec || !inst.Params().valid(rec->ParameterNumber)) return fail();
  if (inst.Params().at(rec->ParameterNumber).isText()) {
    return fromU(
        inst.SetTextParameter(rec->ParameterNumber, static_cast<const char*>(rec->NewParameterValue.PointerValue)));
  }
  return fromU(inst.SetFloatParameter(rec->ParameterNumber, toFloat(rec->NewParameterValue.UIntValue)));
}

// Codes about the library itself: identity, capabilities, the prototype's and the
// instances' lifetime, and the features we do not offer. Nothing for any other code.
std::optional<FFMixed> libraryCall(std::uint32_t code, FFMixed input, void* instance) {
  const std::uint32_t value = input.UIntValue;  // value inputs: the low 32 bits only
  const PluginDescriptor& desc = pluginDescriptor();
  switch (code) {
    case FF_GET_INFO:
      return fromPtr(&desc.info);
    case FF_INITIALISE_V2:
      return prototype() ? fromU(FF_SUCCESS) : fail();
    case FF_DEINITIALISE:
      if (Registry* r = registry()) {
        std::lock_guard<std::mutex> lock(r->mutex);
        r->prototype.reset();
      }
      // The programs kept for later instances go with the library, from the context the
      // host unloads it on (those of other contexts go with their contexts).
      if (const std::uintptr_t context = platform::currentGlContext()) program_cache::dropUnused(context);
      return fromU(FF_SUCCESS);
    case FF_GET_EXTENDED_INFO:
      return fromPtr(&desc.extendedInfo);
    case FF_GET_PLUGIN_CAPS:
      return capability(value);
    case FF_GET_PLUGIN_SHORT_NAME:
      return fromPtr(nullptr);
    case FF_GET_THUMBNAIL:
      if (auto* rec = static_cast<ThumbnailStruct*>(input.PointerValue)) {
        rec->width = 0;
        rec->height = 0;
      }
      return fail();
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
      return fromU(0);
    case FF_GET_FILE_PARAMETER_EXTENSION:
      return fromPtr(nullptr);
    case FF_GET_NUM_ELEMENT_SEPARATORS:
      return fromU(0);
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
      return fromU(FF_FAIL);
    case FF_INSTANTIATE_GL:
      return instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    case FF_DEINSTANTIATE_GL:
      return deinstantiate(instance);
    default:
      return std::nullopt;
  }
}

// Queries of the parameter list: from the prototype, or (for the codes hosts also send with
// a handle) from the instance when one is given. Nothing for any other code.
std::optional<FFMixed> parameterQuery(std::uint32_t code, FFMixed input, void* instance) {
  const std::uint32_t value = input.UIntValue;
  switch (code) {
    case FF_GET_NUM_PARAMETERS:
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_PARAMETER_USAGE:
    case FF_GET_RANGE: {
      const Plugin* proto = prototype();
      return proto ? prototypeQuery(code, input, proto->Params()) : fail();
    }
    case FF_GET_NUM_PARAMETER_ELEMENTS: {
      const Plugin* owner = instanceOrPrototype(instance);
      if (!owner || !owner->Params().valid(value)) return fail();
      const Param& p = owner->Params().at(value);
      return fromU(p.isOption() ? static_cast<std::uint32_t>(p.options.size()) : 1u);
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
      return optionElement(static_cast<const GetParameterElementStruct*>(input.PointerValue),
                           instanceOrPrototype(instance), code == FF_GET_PARAMETER_ELEMENT_NAME);
    case FF_GET_PARAMETER_VISIBILITY: {
      const Plugin* owner = instanceOrPrototype(instance);
      return owner && owner->Params().valid(value) ? fromU(1) : fail();
    }
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME:
      return copyString(static_cast<const GetStringStruct*>(input.PointerValue), instanceOrPrototype(instance),
                        code == FF_GET_PARAMETER_DISPLAY_NAME);
    default:
      return std::nullopt;
  }
}

// Codes addressed to a live instance.
FFMixed instanceCall(std::uint32_t code, FFMixed input, Plugin& inst) {
  const std::uint32_t value = input.UIntValue;
  switch (code) {
    case FF_GET_PARAMETER_DISPLAY: {
      const char* text = inst.ParameterDisplay(value);
      return text ? fromPtr(text) : fail();
    }
    case FF_SET_PARAMETER:
      return setParameter(static_cast<const SetParameterStruct*>(input.PointerValue), inst);
    case FF_GET_PARAMETER: {
      if (!inst.Params().valid(value)) return fail();
      const Param& p = inst.Params().at(value);
      return p.isText() ? fromPtr(p.text.c_str()) : fromFloat(p.value);
    }
    case FF_GET_INPUT_STATUS:
      if (value >= inst.MaxInputs()) return fail();
      return fromU(value < inst.MinInputs() ? 1u : 0u);
    case FF_PROCESS_OPENGL: {
      auto* frame = static_cast<const ProcessOpenGLStruct*>(input.PointerValue);
      if (!frame) return fail();
      const HostStateGuard hostState(frame->HostFBO);
      return fromU(inst.ProcessOpenGL(frame));
    }
    case FF_SET_TIME: {
      auto* t = static_cast<const double*>(input.PointerValue);
      if (!t) return fail();
      inst.SetTime(*t);
      return fromU(FF_SUCCESS);
    }
    case FF_CONNECT:
    case FF_DISCONNECT:
      return fromU(FF_SUCCESS);
    case FF_RESIZE: {
      auto* vp = static_cast<const FFGLViewportStruct*>(input.PointerValue);
      if (!vp) return fail();
      inst.Resize(*vp);
      return fromU(FF_SUCCESS);
    }
    case FF_SET_BEAT_INFO: {
      auto* b = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
      if (!b) return fail();
      inst.SetBeatInfo(b->bpm, b->barPhase);
      return fromU(FF_SUCCESS);
    }
    case FF_SET_HOST_INFO:
      // Accepted; nothing in the plug-in depends on the host's name or version.
      return input.PointerValue ? fromU(FF_SUCCESS) : fail();
    case FF_SET_SAMPLE_RATE:
      return fromU(FF_SUCCESS);  // no audio here
    case FF_SET_PARAMETER_ELEMENT_VALUE:
      return setElementValue(static_cast<const SetParameterElementValueStruct*>(input.PointerValue), inst);
    case FF_GET_PARAMETER_EVENTS: {
      auto* ev = static_cast<ParamEventsStruct*>(input.PointerValue);
      if (!ev) return fail();
      ev->numEvents = 0;
      return fromU(FF_SUCCESS);
    }
    default:
      return fail();  // retired (1, 3, 11, 12, 14) and unknown codes
  }
}

FFMixed dispatch(std::uint32_t code, FFMixed input, void* instance) {
  if (std::optional<FFMixed> answer = libraryCall(code, input, instance)) return *answer;
  if (std::optional<FFMixed> answer = parameterQuery(code, input, instance)) return *answer;
  Plugin* inst = liveInstance(instance);
  return inst ? instanceCall(code, input, *inst) : fail();
}

}  // namespace
}  // namespace kit

extern "C" {

TARNFX_EXPORT FFMixed plugMain(std::uint32_t functionCode, FFMixed input, void* instance) {
  return kit::dispatch(functionCode, input, instance);
}

TARNFX_EXPORT void SetLogCallback(void (*callback)(const char*)) {
  // Stored as hosts expect; the plug-in writes its few messages elsewhere.
  kit::Registry* r = kit::registry();
  if (!r) return;
  std::lock_guard<std::mutex> lock(r->mutex);
  r->logCallback = callback;
}

}  // extern "C"
