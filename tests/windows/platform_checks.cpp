// The operating-system services the plug-in uses, called directly: UTF-8 paths through the
// wide-character file calls, the environment, the documents folder and the clocks.
#include <windows.h>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <regex>
#include <string>

#include "checks.h"
#include "platform/platform.h"
#include "host/wide_text.h"

namespace {

using host::widen;

std::string readAll(const std::wstring& path) {
  std::string text;
  if (std::FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

bool appendLine(const std::string& utf8Path, const char* line) {
  std::FILE* f = platform::openFile(utf8Path, "ab");
  if (!f) return false;
  std::fputs(line, f);
  return std::fclose(f) == 0;
}

bool wideExists(const std::wstring& path) {
  struct _stat64 st {};
  return _wstat64(path.c_str(), &st) == 0;
}

}  // namespace

// The performance log lives in a folder of the user's, which may carry any name: the log and
// the marker must be reached by their real names, and the log keeps bare line feeds.
WIN_CHECK(utf8_paths_reach_a_non_ascii_folder) {
  const std::string folder = env.scratchDir + "\\" + u8"Документы-ü";
  REQUIRE_TRUE(CreateDirectoryW(widen(folder).c_str(), nullptr));
  EXPECT_TRUE(platform::pathExists(folder));

  const std::string log = folder + "\\perf.log";
  EXPECT_TRUE(!platform::pathExists(log));
  EXPECT_TRUE(appendLine(log, "first line\n"));
  EXPECT_TRUE(appendLine(log, "second line\n"));
  EXPECT_TRUE(platform::pathExists(log));
  EXPECT_EQ(readAll(widen(log)), std::string("first line\nsecond line\n"));

  // The marker may be a file or a folder.
  const std::string markerFile = folder + "\\perf_on";
  EXPECT_TRUE(!platform::pathExists(markerFile));
  std::FILE* f = platform::openFile(markerFile, "wb");
  EXPECT_TRUE(f != nullptr);
  if (f) std::fclose(f);
  EXPECT_TRUE(wideExists(widen(markerFile)));
  EXPECT_TRUE(platform::pathExists(markerFile));
  const std::string other = folder + "\\" + u8"Ordner-é";
  const std::string markerFolder = other + "\\perf_on";
  REQUIRE_TRUE(CreateDirectoryW(widen(other).c_str(), nullptr));
  EXPECT_TRUE(!platform::pathExists(markerFolder));
  REQUIRE_TRUE(CreateDirectoryW(widen(markerFolder).c_str(), nullptr));
  EXPECT_TRUE(platform::pathExists(markerFolder));
}

// Bytes that are not UTF-8 came from a narrow call and are read in the ANSI code page.
WIN_CHECK(non_utf8_paths_are_read_in_the_ansi_code_page) {
  const std::string bytes = "caf\xE9-ansi.txt";
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  REQUIRE_TRUE(n > 0);
  std::wstring expected(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), expected.data(), n);

  const std::string path = env.scratchDir + "\\" + bytes;
  EXPECT_TRUE(appendLine(path, "x"));
  EXPECT_TRUE(wideExists(widen(env.scratchDir) + L"\\" + expected));
  EXPECT_TRUE(platform::pathExists(path));
  // The same name written as UTF-8 reaches the same file where the code page has the letter.
  if (GetACP() == 1252) EXPECT_TRUE(platform::pathExists(env.scratchDir + "\\" + u8"café-ansi.txt"));
}

WIN_CHECK(empty_and_missing_paths) {
  EXPECT_TRUE(platform::openFile("", "rb") == nullptr);
  EXPECT_TRUE(!platform::pathExists(""));
  EXPECT_TRUE(!platform::pathExists(env.scratchDir + "\\" + u8"nicht-da-ö"));
  EXPECT_TRUE(platform::openFile(env.scratchDir + "\\" + u8"nicht-da-ö\\perf.log", "ab") == nullptr);
}

WIN_CHECK(environment_values_arrive_as_utf8) {
  const wchar_t* name = L"TARNFX_WIN_CHECK_VALUE";
  struct Case {
    std::wstring set;
    std::string expected;
  };
  const Case cases[] = {
      {L"plain", "plain"},
      {widen(u8"Д-ü-€"), u8"Д-ü-€"},
      {std::wstring(1000, L'x'), std::string(1000, 'x')},  // longer than a first guess at the size
      {L"", ""},                                           // set but empty is still set
  };
  for (const Case& c : cases) {
    REQUIRE_TRUE(SetEnvironmentVariableW(name, c.set.c_str()));
    const std::optional<std::string> got = platform::getEnv("TARNFX_WIN_CHECK_VALUE");
    EXPECT_TRUE(got.has_value());
    if (got) EXPECT_EQ(*got, c.expected);
  }
  SetEnvironmentVariableW(name, nullptr);
  EXPECT_TRUE(!platform::getEnv("TARNFX_WIN_CHECK_VALUE").has_value());
}

WIN_CHECK(documents_folder_is_an_existing_absolute_path) {
  const std::string docs = platform::documentsFolder();
  REQUIRE_TRUE(docs.size() > 3);
  EXPECT_TRUE(docs[1] == ':' && docs[2] == '\\');
  EXPECT_TRUE(docs.back() != '\\');
  EXPECT_TRUE(platform::pathExists(docs));
  EXPECT_EQ(platform::documentsFolder(), docs);
  EXPECT_EQ(platform::pathSeparator(), '\\');
}

WIN_CHECK(clocks_and_local_time) {
  const double t0 = platform::monotonicSeconds();
  Sleep(30);
  const double t1 = platform::monotonicSeconds();
  EXPECT_TRUE(t1 - t0 >= 0.025 && t1 - t0 < 5.0);

  const double wall = static_cast<double>(platform::wallClockNanoseconds()) / 1e9;
  EXPECT_NEAR(wall, static_cast<double>(std::time(nullptr)), 2.0);

  const std::string text = platform::localTimeText("%Y-%m-%d %H:%M:%S");
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_EQ(text.substr(0, 4), std::to_string(now.wYear));
}
