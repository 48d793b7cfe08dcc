// The host boundary: decodes each call, checks instance, index and record, forwards to the
// plug-in object and maps the result back. Bad input gets FF_FAIL or a fixed fallback.
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/dispatch_export.h"
#include "kit/exit_safe.h"
#include "kit/ffgl.h"
#include "kit/gl_loader.h"
#include "kit/gl_state.h"
#include "kit/plugin.h"
#include "kit/plugin_info.h"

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
  const FFResult result = inst->InitGL(*viewport);
  restoreHostState();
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
  p->DeInitGL();
  restoreHostState();
  delete p;
  return fromU(FF_SUCCESS);
}

FFMixed dispatch(std::uint32_t code, FFMixed input, void* instance) {
  const std::uint32_t value = input.UIntValue;  // value inputs: the low 32 bits only
  const PluginDescriptor& desc = pluginDescriptor();
  // Queries answered from the prototype fail when it cannot be made.
  Plugin* proto = nullptr;
  auto needPrototype = [&proto]() { return (proto = prototype()) != nullptr; };

  switch (code) {
    case FF_GET_INFO:
      return fromPtr(&desc.info);
    case FF_INITIALISE_V2:
      return needPrototype() ? fromU(FF_SUCCESS) : fail();
    case FF_DEINITIALISE: {
      if (Registry* r = registry()) {
        std::lock_guard<std::mutex> lock(r->mutex);
        r->prototype.reset();
      }
      return fromU(FF_SUCCESS);
    }
    case FF_GET_EXTENDED_INFO:
      return fromPtr(&desc.extendedInfo);
    case FF_GET_PLUGIN_CAPS:
      if (value == FF_CAP_MINIMUM_INPUT_FRAMES || value == FF_CAP_MAXIMUM_INPUT_FRAMES) {
        if (!needPrototype()) return fail();
      }
      switch (value) {
        case FF_CAP_SET_TIME:
          return fromU(desc.supportsSetTime ? FF_TRUE : FF_FALSE);
        case FF_CAP_MINIMUM_INPUT_FRAMES:
          return fromU(proto->MinInputs());
        case FF_CAP_MAXIMUM_INPUT_FRAMES:
          return fromU(proto->MaxInputs());
        default:
          return fromU(FF_FALSE);
      }
    case FF_GET_NUM_PARAMETERS:
      if (!needPrototype()) return fail();
      return fromU(static_cast<std::uint32_t>(proto->Params().size()));
    case FF_GET_PARAMETER_NAME: {
      if (!needPrototype()) return fail();
      const ParamList& ps = proto->Params();
      return ps.valid(value) ? fromPtr(ps.at(value).name.c_str()) : fail();
    }
    case FF_GET_PARAMETER_DEFAULT: {
      if (!needPrototype()) return fail();
      const ParamList& ps = proto->Params();
      if (!ps.valid(value)) return fail();
      const Param& p = ps.at(value);
      return p.isText() ? fromPtr(p.text.c_str()) : fromFloat(p.defaultValue);
    }
    case FF_GET_PARAMETER_TYPE: {
      if (!needPrototype()) return fail();
      const ParamList& ps = proto->Params();
      return ps.valid(value) ? fromU(ps.at(value).type) : fail();
    }
    case FF_GET_PARAMETER_USAGE:
      return needPrototype() && proto->Params().valid(value) ? fromU(0) : fail();
    case FF_GET_RANGE: {
      auto* rec = static_cast<GetRangeStruct*>(input.PointerValue);
      if (!needPrototype()) return fail();
      const ParamList& ps = proto->Params();
      if (!rec || !ps.valid(rec->parameterNumber)) return fail();
      rec->min = ps.at(rec->parameterNumber).min;
      rec->max = ps.at(rec->parameterNumber).max;
      return fromU(FF_SUCCESS);
    }
    case FF_GET_NUM_PARAMETER_ELEMENTS: {
      Plugin* owner = instanceOrPrototype(instance);
      if (!owner || !owner->Params().valid(value)) return fail();
      const Param& p = owner->Params().at(value);
      return fromU(p.isOption() ? static_cast<std::uint32_t>(p.options.size()) : 1u);
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
      const bool wantName = code == FF_GET_PARAMETER_ELEMENT_NAME;
      auto* rec = static_cast<const GetParameterElementStruct*>(input.PointerValue);
      Plugin* owner = instanceOrPrototype(instance);
      const FFMixed bad = wantName ? fromPtr(nullptr) : fail();
      if (!rec || !owner || !owner->Params().valid(rec->ParameterNumber)) return bad;
      const Param& p = owner->Params().at(rec->ParameterNumber);
      if (!p.isOption() || rec->ElementNumber >= p.options.size()) return bad;
      return wantName ? fromPtr(p.options[rec->ElementNumber].c_str())
                      : fromFloat(static_cast<float>(rec->ElementNumber));
    }
    case FF_GET_PARAMETER_VISIBILITY: {
      Plugin* owner = instanceOrPrototype(instance);
      return owner && owner->Params().valid(value) ? fromU(1) : fail();
    }
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME:
      return copyString(static_cast<const GetStringStruct*>(input.PointerValue), instanceOrPrototype(instance),
                        code == FF_GET_PARAMETER_DISPLAY_NAME);
    case FF_GET_PLUGIN_SHORT_NAME:
      return fromPtr(nullptr);
    case FF_GET_THUMBNAIL: {
      if (auto* rec = static_cast<ThumbnailStruct*>(input.PointerValue)) {
        rec->width = 0;
        rec->height = 0;
      }
      return fail();
    }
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
      break;
  }

  // Everything below needs a live instance.
  Plugin* inst = liveInstance(instance);
  if (!inst) return fail();
  switch (code) {
    case FF_GET_PARAMETER_DISPLAY: {
      const char* text = inst->ParameterDisplay(value);
      return text ? fromPtr(text) : fail();
    }
    case FF_SET_PARAMETER: {
      auto* rec = static_cast<const SetParameterStruct*>(input.PointerValue);
      if (!rec || !inst->Params().valid(rec->ParameterNumber)) return fail();
      if (inst->Params().at(rec->ParameterNumber).isText()) {
        return fromU(inst->SetTextParameter(rec->ParameterNumber,
                                            static_cast<const char*>(rec->NewParameterValue.PointerValue)));
      }
      return fromU(inst->SetFloatParameter(rec->ParameterNumber, toFloat(rec->NewParameterValue.UIntValue)));
    }
    case FF_GET_PARAMETER: {
      if (!inst->Params().valid(value)) return fail();
      const Param& p = inst->Params().at(value);
      return p.isText() ? fromPtr(p.text.c_str()) : fromFloat(p.value);
    }
    case FF_GET_INPUT_STATUS:
      if (value >= inst->MaxInputs()) return fail();
      return fromU(value < inst->MinInputs() ? 1u : 0u);
    case FF_PROCESS_OPENGL: {
      auto* frame = static_cast<ProcessOpenGLStruct*>(input.PointerValue);
      if (!frame) return fail();
      const FFResult result = inst->ProcessOpenGL(frame);
      restoreHostState();
      return fromU(result);
    }
    case FF_SET_TIME: {
      auto* t = static_cast<const double*>(input.PointerValue);
      if (!t) return fail();
      inst->SetTime(*t);
      return fromU(FF_SUCCESS);
    }
    case FF_CONNECT:
    case FF_DISCONNECT:
      return fromU(FF_SUCCESS);
    case FF_RESIZE: {
      auto* vp = static_cast<const FFGLViewportStruct*>(input.PointerValue);
      if (!vp) return fail();
      inst->Resize(*vp);
      return fromU(FF_SUCCESS);
    }
    case FF_SET_BEAT_INFO: {
      auto* b = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
      if (!b) return fail();
      inst->SetBeatInfo(b->bpm, b->barPhase);
      return fromU(FF_SUCCESS);
    }
    case FF_SET_HOST_INFO: {
      auto* h = static_cast<const SetHostinfoStruct*>(input.PointerValue);
      if (!h) return fail();
      inst->SetHostInfo(h->name, h->version);
      return fromU(FF_SUCCESS);
    }
    case FF_SET_SAMPLE_RATE:
      inst->SetSampleRate(value);
      return fromU(FF_SUCCESS);
    case FF_SET_PARAMETER_ELEMENT_VALUE: {
      // Our option elements carry fixed values (their index): a request for an element that
      // exists succeeds and changes nothing.
      auto* rec = static_cast<const SetParameterElementValueStruct*>(input.PointerValue);
      if (!rec || !inst->Params().valid(rec->ParameterNumber)) return fail();
      const Param& p = inst->Params().at(rec->ParameterNumber);
      const std::size_t elements = p.isOption() ? p.options.size() : 1u;
      return rec->ElementNumber < elements ? fromU(FF_SUCCESS) : fail();
    }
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
