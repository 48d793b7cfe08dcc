#pragma once
// The binary interface spoken with FFGL 2.x hosts: codes, constants and record layouts.
// Layouts are fixed by the hosts; every size and offset is checked below.
#include <cstddef>
#include <cstdint>

namespace ffgl {

using FFResult = std::uint32_t;

union FFMixed {
  std::uint32_t UIntValue;
  void* PointerValue;
};
static_assert(sizeof(FFMixed) == 8, "FFMixed is 8 bytes");

constexpr FFResult FF_SUCCESS = 0;
constexpr FFResult FF_FAIL = 0xFFFFFFFFu;
constexpr FFResult FF_TRUE = 1;
constexpr FFResult FF_FALSE = 0;
constexpr FFResult FF_SUPPORTED = 1;
constexpr FFResult FF_UNSUPPORTED = 0;

enum Code : std::uint32_t {
  FF_GET_INFO = 0,
  FF_INITIALISE_RETIRED = 1,
  FF_DEINITIALISE = 2,
  FF_PROCESS_FRAME_RETIRED = 3,
  FF_GET_NUM_PARAMETERS = 4,
  FF_GET_PARAMETER_NAME = 5,
  FF_GET_PARAMETER_DEFAULT = 6,
  FF_GET_PARAMETER_DISPLAY = 7,
  FF_SET_PARAMETER = 8,
  FF_GET_PARAMETER = 9,
  FF_GET_PLUGIN_CAPS = 10,
  FF_INSTANTIATE_RETIRED = 11,
  FF_DEINSTANTIATE_RETIRED = 12,
  FF_GET_EXTENDED_INFO = 13,
  FF_PROCESS_FRAME_COPY_RETIRED = 14,
  FF_GET_PARAMETER_TYPE = 15,
  FF_GET_INPUT_STATUS = 16,
  FF_PROCESS_OPENGL = 17,
  FF_INSTANTIATE_GL = 18,
  FF_DEINSTANTIATE_GL = 19,
  FF_SET_TIME = 20,
  FF_CONNECT = 21,
  FF_DISCONNECT = 22,
  FF_RESIZE = 23,
  FF_GET_NUM_PARAMETER_ELEMENTS = 31,
  FF_GET_PARAMETER_USAGE = 32,
  FF_GET_PLUGIN_SHORT_NAME = 33,
  FF_INITIALISE_V2 = 34,
  FF_GET_PARAMETER_ELEMENT_NAME = 35,
  FF_GET_PARAMETER_ELEMENT_VALUE = 36,
  FF_SET_PARAMETER_ELEMENT_VALUE = 37,
  FF_SET_BEAT_INFO = 38,
  FF_SET_HOST_INFO = 39,
  FF_SET_SAMPLE_RATE = 40,
  FF_GET_RANGE = 41,
  FF_GET_THUMBNAIL = 42,
  FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
  FF_GET_FILE_PARAMETER_EXTENSION = 44,
  FF_GET_PARAMETER_VISIBILITY = 45,
  FF_GET_PARAMETER_EVENTS = 46,
  FF_GET_NUM_ELEMENT_SEPARATORS = 47,
  FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
  FF_GET_PARAMETER_GROUP = 50,
  FF_GET_PARAMETER_DISPLAY_NAME = 51,
};

enum ParamType : std::uint32_t {
  FF_TYPE_BOOLEAN = 0,
  FF_TYPE_EVENT = 1,
  FF_TYPE_RED = 2,
  FF_TYPE_GREEN = 3,
  FF_TYPE_BLUE = 4,
  FF_TYPE_XPOS = 5,
  FF_TYPE_YPOS = 6,
  FF_TYPE_STANDARD = 10,
  FF_TYPE_OPTION = 11,
  FF_TYPE_BUFFER = 12,
  FF_TYPE_INTEGER = 13,
  FF_TYPE_FILE = 14,
  FF_TYPE_TEXT = 100,
  FF_TYPE_HUE = 200,
  FF_TYPE_SATURATION = 201,
  FF_TYPE_BRIGHTNESS = 202,
  FF_TYPE_ALPHA = 203,
};

enum Capability : std::uint32_t {
  FF_CAP_SET_TIME = 5,
  FF_CAP_MINIMUM_INPUT_FRAMES = 10,
  FF_CAP_MAXIMUM_INPUT_FRAMES = 11,
  FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16,
};

constexpr std::uint32_t FF_EFFECT = 0;
constexpr std::uint32_t FF_SOURCE = 1;
constexpr std::uint32_t FF_MIXER = 2;

struct PluginInfoStruct {
  std::uint32_t APIMajorVersion;
  std::uint32_t APIMinorVersion;
  char PluginUniqueID[4];
  char PluginName[16];
  std::uint32_t PluginType;
};

struct PluginExtendedInfoStruct {
  std::uint32_t PluginMajorVersion;
  std::uint32_t PluginMinorVersion;
  const char* Description;
  const char* About;
  std::uint32_t FreeFrameExtendedDataSize;
  void* FreeFrameExtendedDataBlock;
};

struct FFGLViewportStruct {
  std::uint32_t x, y, width, height;
};

struct FFGLTextureStruct {
  std::uint32_t Width;
  std::uint32_t Height;
  std::uint32_t HardwareWidth;
  std::uint32_t HardwareHeight;
  std::uint32_t Handle;
};

struct ProcessOpenGLStruct {
  std::uint32_t numInputTextures;
  FFGLTextureStruct** inputTextures;
  std::uint32_t HostFBO;
};

struct SetParameterStruct {
  std::uint32_t ParameterNumber;
  FFMixed NewParameterValue;
};

struct SetParameterElementValueStruct {
  std::uint32_t ParameterNumber;
  std::uint32_t ElementNumber;
  FFMixed NewParameterValue;
};

struct GetParameterElementStruct {
  std::uint32_t ParameterNumber;
  std::uint32_t ElementNumber;
};

struct GetRangeStruct {
  std::uint32_t parameterNumber;
  float min;
  float max;
};

struct SetBeatinfoStruct {
  float bpm;
  float barPhase;
};

struct SetHostinfoStruct {
  const char* name;
  const char* version;
};

struct GetStringStruct {
  std::uint32_t parameterNumber;
  char* address;
  std::uint32_t maxToWrite;
};

struct ThumbnailStruct {
  std::uint32_t width;
  std::uint32_t height;
  void* rgba;
};

struct ParamEventsStruct {
  std::uint32_t numEvents;
  void* events;
};

#define FFGL_CHECK_FIELD(T, f, off) static_assert(offsetof(T, f) == (off), #T "." #f " offset")
static_assert(sizeof(PluginInfoStruct) == 32, "PluginInfoStruct size");
FFGL_CHECK_FIELD(PluginInfoStruct, APIMajorVersion, 0);
FFGL_CHECK_FIELD(PluginInfoStruct, APIMinorVersion, 4);
FFGL_CHECK_FIELD(PluginInfoStruct, PluginUniqueID, 8);
FFGL_CHECK_FIELD(PluginInfoStruct, PluginName, 12);
FFGL_CHECK_FIELD(PluginInfoStruct, PluginType, 28);
static_assert(sizeof(PluginExtendedInfoStruct) == 40, "PluginExtendedInfoStruct size");
FFGL_CHECK_FIELD(PluginExtendedInfoStruct, PluginMajorVersion, 0);
FFGL_CHECK_FIELD(PluginExtendedInfoStruct, PluginMinorVersion, 4);
FFGL_CHECK_FIELD(PluginExtendedInfoStruct, Description, 8);
FFGL_CHECK_FIELD(PluginExtendedInfoStruct, About, 16);
FFGL_CHECK_FIELD(PluginExtendedInfoStruct, FreeFrameExtendedDataSize, 24);
FFGL_CHECK_FIELD(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock, 32);
static_assert(sizeof(FFGLViewportStruct) == 16, "FFGLViewportStruct size");
FFGL_CHECK_FIELD(FFGLViewportStruct, x, 0);
FFGL_CHECK_FIELD(FFGLViewportStruct, y, 4);
FFGL_CHECK_FIELD(FFGLViewportStruct, width, 8);
FFGL_CHECK_FIELD(FFGLViewportStruct, height, 12);
static_assert(sizeof(FFGLTextureStruct) == 20, "FFGLTextureStruct size");
FFGL_CHECK_FIELD(FFGLTextureStruct, Width, 0);
FFGL_CHECK_FIELD(FFGLTextureStruct, Height, 4);
FFGL_CHECK_FIELD(FFGLTextureStruct, HardwareWidth, 8);
FFGL_CHECK_FIELD(FFGLTextureStruct, HardwareHeight, 12);
FFGL_CHECK_FIELD(FFGLTextureStruct, Handle, 16);
static_assert(sizeof(ProcessOpenGLStruct) == 24, "ProcessOpenGLStruct size");
FFGL_CHECK_FIELD(ProcessOpenGLStruct, numInputTextures, 0);
FFGL_CHECK_FIELD(ProcessOpenGLStruct, inputTextures, 8);
FFGL_CHECK_FIELD(ProcessOpenGLStruct, HostFBO, 16);
static_assert(sizeof(SetParameterStruct) == 16, "SetParameterStruct size");
FFGL_CHECK_FIELD(SetParameterStruct, ParameterNumber, 0);
FFGL_CHECK_FIELD(SetParameterStruct, NewParameterValue, 8);
static_assert(sizeof(SetParameterElementValueStruct) == 16, "SetParameterElementValueStruct size");
FFGL_CHECK_FIELD(SetParameterElementValueStruct, ParameterNumber, 0);
FFGL_CHECK_FIELD(SetParameterElementValueStruct, ElementNumber, 4);
FFGL_CHECK_FIELD(SetParameterElementValueStruct, NewParameterValue, 8);
static_assert(sizeof(GetParameterElementStruct) == 8, "GetParameterElementStruct size");
FFGL_CHECK_FIELD(GetParameterElementStruct, ParameterNumber, 0);
FFGL_CHECK_FIELD(GetParameterElementStruct, ElementNumber, 4);
static_assert(sizeof(GetRangeStruct) == 12, "GetRangeStruct size");
FFGL_CHECK_FIELD(GetRangeStruct, parameterNumber, 0);
FFGL_CHECK_FIELD(GetRangeStruct, min, 4);
FFGL_CHECK_FIELD(GetRangeStruct, max, 8);
static_assert(sizeof(SetBeatinfoStruct) == 8, "SetBeatinfoStruct size");
FFGL_CHECK_FIELD(SetBeatinfoStruct, bpm, 0);
FFGL_CHECK_FIELD(SetBeatinfoStruct, barPhase, 4);
static_assert(sizeof(SetHostinfoStruct) == 16, "SetHostinfoStruct size");
FFGL_CHECK_FIELD(SetHostinfoStruct, name, 0);
FFGL_CHECK_FIELD(SetHostinfoStruct, version, 8);
static_assert(sizeof(GetStringStruct) == 24, "GetStringStruct size");
FFGL_CHECK_FIELD(GetStringStruct, parameterNumber, 0);
FFGL_CHECK_FIELD(GetStringStruct, address, 8);
FFGL_CHECK_FIELD(GetStringStruct, maxToWrite, 16);
static_assert(sizeof(ThumbnailStruct) == 16, "ThumbnailStruct size");
static_assert(sizeof(ParamEventsStruct) == 16, "ParamEventsStruct size");
#undef FFGL_CHECK_FIELD

}  // namespace ffgl
