#pragma once

// Under wine: the files of a test as the Unix system sees and changes them, past what wine
// lets a Windows program see or do: permission bits, links, a rename over a file held open
// (what another user's Unix programs may do).
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/temp_dir.h"
#include "tests/win32_path_spellings.h"

namespace zelk::testing {

// The Unix path wine gives a Windows one; empty when there is none (not under wine).
inline std::string UnixPath(const std::string& path) {
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  auto unixFileName = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  std::optional<std::wstring> native = Win32Path(path);
  char* unixPath = unixFileName != nullptr && native ? unixFileName(native->c_str()) : nullptr;
  if (unixPath == nullptr) return {};
  std::string text = unixPath;
  HeapFree(GetProcessHeap(), 0, unixPath);
  return text;
}

// One argument of a Windows command line, as the program started splits it again.
inline std::wstring QuotedArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') { ++backslashes; continue; }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// Runs a shell script as a Unix program, its arguments as $1, $2..., and waits for it: wine
// neither waits for a Unix program nor gives back its exit status, so its end shows as a file
// it writes last. Gives what it printed, or none when it failed or took more than 10 s.
inline std::optional<std::string> RunUnixShell(const std::string& script, const std::vector<std::string>& arguments) {
  TempDir scratch;
  const std::string done = scratch / "fini", printed = scratch / "sortie";
  scratch.Write("sortie", Bytes{});
  const std::string wrapper = "PATH=/usr/sbin:/usr/bin:/sbin:/bin; export PATH; out=$1 done=$2; shift 2; (" + script +
                              ") > \"$out\" 2>/dev/null; echo $? > \"$done.part\"; mv \"$done.part\" \"$done\"";
  std::wstring command = L"sh";
  for (const std::string& argument : std::vector<std::string>{"-c", wrapper, "sh", UnixPath(printed),
                                                               UnixPath(scratch.Path()) + "/fini"})
    command += L" " + QuotedArgument(Wide(argument));
  for (const std::string& argument : arguments) command += L" " + QuotedArgument(Wide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (UnixPath(printed).empty() ||
      !CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return std::nullopt;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int wait = 0; wait < 1000 && !Exists(done); ++wait) Sleep(10);
  if (!Exists(done)) return std::nullopt;
  const Bytes status = ReadBytes(done);
  if (status.empty() || status[0] != '0') return std::nullopt;
  const Bytes out = ReadBytes(printed);
  return std::string(out.begin(), out.end());
}

// RunUnixShell with Windows paths, each handed to the script as the Unix path wine maps it
// to; whether the script ran and ended with 0.
inline bool RunUnixShellOn(const std::string& script, const std::vector<std::string>& windowsPaths) {
  std::vector<std::string> unixPaths;
  for (const std::string& path : windowsPaths) unixPaths.push_back(UnixPath(path));
  return RunUnixShell(script, unixPaths).has_value();
}

// The permission bits (07777) of what path names, links not followed; none when it cannot be
// read.
inline std::optional<std::uint32_t> UnixMode(const std::string& path) {
  std::optional<std::string> printed = RunUnixShell("stat -c %a \"$1\"", {UnixPath(path)});
  if (!printed || printed->empty()) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(*printed, nullptr, 8));
}

// Removes the Unix links under a test's folder when it goes, before the folder itself: wine
// cannot remove a link whose file is gone, and std::filesystem::remove_all would try for ever.
// Declared after the TempDir, so that it goes first.
class UnixLinksRemoved {
 public:
  explicit UnixLinksRemoved(const TempDir& dir) : path_(UnixPath(dir.Path())) {}
  ~UnixLinksRemoved() {
    if (!path_.empty()) RunUnixShell("find \"$1\" -type l -delete", {path_});
  }
  UnixLinksRemoved(const UnixLinksRemoved&) = delete;
  UnixLinksRemoved& operator=(const UnixLinksRemoved&) = delete;

 private:
  std::string path_;
};

// Under wine, the umask of wine's server, the one process that creates every file: what it
// takes from the permission bits wine derives from a new file's access list. None elsewhere,
// or when it cannot be read.
inline std::optional<std::uint32_t> WineServerUmask() {
  // Wine's server opens the files its programs ask for: the status it reads as its own
  // (/proc/self) is the server's. \\?\unix\ reaches it whatever drives the prefix maps.
  std::string text;
  try {
    const Bytes status = ReadBytes(R"(\\?\unix\proc\self\status)");
    text.assign(status.begin(), status.end());
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  constexpr std::string_view kField = "\nUmask:";
  const std::size_t at = text.find(kField);
  if (at == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const unsigned long mask = std::strtoul(text.c_str() + at + kField.size(), &end, 8);
  if (end == text.c_str() + at + kField.size() || mask > 0777) return std::nullopt;
  return static_cast<std::uint32_t>(mask);
}

}  // namespace zelk::testing
