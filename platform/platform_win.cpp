#ifdef _WIN32
#include "platform/platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <cwchar>
#include <vector>

namespace platform {

namespace {

std::string toUtf8(const wchar_t* text, int length) {
  if (length <= 0) return {};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::wstring decode(UINT codePage, DWORD flags, const std::string& bytes) {
  const int length = static_cast<int>(bytes.size());
  const int chars = MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
  if (chars <= 0) return {};
  std::wstring out(static_cast<std::size_t>(chars), L'\0');
  if (MultiByteToWideChar(codePage, flags, bytes.data(), length, out.data(), chars) != chars) return {};
  return out;
}

// Paths arrive as UTF-8; text that is not valid UTF-8 was most likely written in the
// system's ANSI code page (a path taken from a narrow Windows call), so it is read as that.
std::wstring widePath(const std::string& utf8Path) {
  if (utf8Path.empty()) return {};
  std::wstring wide = decode(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Path);
  if (wide.empty()) wide = decode(CP_ACP, 0, utf8Path);
  return wide;
}

}  // namespace

std::uintptr_t currentGlContext() { return reinterpret_cast<std::uintptr_t>(wglGetCurrentContext()); }

std::optional<std::string> getEnv(const char* name) {
  const std::wstring wideName = decode(CP_UTF8, 0, name ? std::string(name) : std::string());
  if (wideName.empty()) return std::nullopt;
  std::vector<wchar_t> buffer(256);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wideName.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // A result as large as the buffer is the size needed, terminator included; the value
    // may change between calls, hence the loop.
    if (n < buffer.size()) return toUtf8(buffer.data(), static_cast<int>(n));
    buffer.resize(n);
  }
}

double monotonicSeconds() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the remainder apart, so large counter values keep their precision.
  const LONGLONG whole = now.QuadPart / frequency;
  const LONGLONG rest = now.QuadPart % frequency;
  return static_cast<double>(whole) + static_cast<double>(rest) / static_cast<double>(frequency);
}

std::int64_t wallClockNanoseconds() {
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  const std::int64_t ticks = (static_cast<std::int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;  // 1601-01-01 to 1970-01-01, 100 ns ticks
  return (ticks - kUnixEpochTicks) * 100;
}

std::string localTimeText(const char* format) {
  const std::time_t t = std::time(nullptr);
  std::tm tmv{};
  if (localtime_s(&tmv, &t) != 0) return {};
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, format, &tmv);
  return std::string(buf, n);
}

std::string documentsFolder() {
  // shell32 is loaded only here and only once, so the plug-in does not pull the shell into
  // every host at load time.
  static const std::string folder = [] {
    using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    constexpr int kPersonalFolder = 5;    // the user's documents
    constexpr DWORD kCurrentPath = 0;     // the folder as it is now, not its default
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell) return std::string();
    const auto getFolderPath =
        reinterpret_cast<GetFolderPathFn>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
    if (!getFolderPath) return std::string();
    wchar_t path[MAX_PATH + 1] = {};
    if (FAILED(getFolderPath(nullptr, kPersonalFolder, nullptr, kCurrentPath, path))) return std::string();
    return toUtf8(path, static_cast<int>(std::wcslen(path)));
  }();
  return folder;
}

char pathSeparator() { return '\\'; }

std::FILE* openFile(const std::string& utf8Path, const char* mode) {
  const std::wstring path = widePath(utf8Path);
  const std::wstring wideMode = decode(CP_UTF8, 0, mode ? std::string(mode) : std::string());
  if (path.empty() || wideMode.empty()) return nullptr;
  return _wfopen(path.c_str(), wideMode.c_str());
}

bool pathExists(const std::string& utf8Path) {
  const std::wstring path = widePath(utf8Path);
  if (path.empty()) return false;
  struct _stat64 st {};
  return _wstat64(path.c_str(), &st) == 0;
}

void debuggerOutput(const char* line) {
  if (line) OutputDebugStringA(line);
}

}  // namespace platform
#endif
