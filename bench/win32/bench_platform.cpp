/*
 * Answers the benchmark's questions through the Windows API, converting between UTF-8 and wide
 * strings; failures give an empty result or zero.
 */
#include "bench/bench_platform.h"

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include "engine/win32/path.h"
#include "engine/win32/utf16.h"

namespace zelk::bench {

using win32::Utf8FromWide;
using win32::Win32Path;

// argv holds the ANSI code page's idea of the arguments; accented paths need the wide ones.
std::vector<std::string> Arguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  // Index 0 is the program name. An argument that cannot be converted becomes an empty string, so
  // later ones keep their positions.
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]).value_or(std::string()));
  LocalFree(wide);
  return arguments;
}

double FileMebibytes(const std::string& path) {
  std::optional<std::wstring> native = Win32Path(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!native || !GetFileAttributesExW(native->c_str(), GetFileExInfoStandard, &data)) return 0.0;
  // The high half is widened before the shift, which would overflow 32 bits: high 1 and low 0 give
  // 2^32 bytes, or 4096 MiB.
  return static_cast<double>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) /
         (1 << 20);
}

long PeakMemoryKiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

}  // namespace zelk::bench
