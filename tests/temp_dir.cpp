/*
 * Gives tests scratch folders that remove themselves, and helpers to fill and inspect them. Paths
 * travel as UTF-8 strings and go through FsPath where std::filesystem or a wide Windows call needs
 * them. A folder that cannot be made or a file that cannot be opened throws, while the destructors
 * ignore their failures.
 */
#include "tests/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#ifdef __linux__
#include <sys/mount.h>
#endif
#ifdef _WIN32
#include <windows.h>

#include "engine/win32/access_list.h"
#else
#include <sys/stat.h>
#endif

namespace zelk::testing {

std::filesystem::path FsPath(const std::string& utf8) {
  // Through char8_t: on Windows a plain std::string would be read in the ANSI code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TempDir::TempDir() {
#ifdef _WIN32
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 32 && path_.empty(); ++attempt) {
    std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("zelk-test-" + std::to_string(random() % 1000000000000ULL));
    // False means the name is already taken, so the loop draws another number; other errors throw
    // at once.
    if (std::filesystem::create_directory(candidate)) path_ = Utf8(candidate);
  }
  if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "zelk-test-XXXXXX").string();
  // mkdtemp overwrites the six X in place, so pattern must be writable and holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() {
  // With an error code remove_all reports instead of throwing, as a throw from a destructor would
  // end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(FsPath(path_), ignored);
}

std::string TempDir::Write(const std::string& name, const Bytes& bytes) const { return WriteBytes(*this / name, bytes); }

std::string WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a failed open too: writing to a stream that did not open leaves it failed.
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
  return Write(name, Bytes(text.begin(), text.end()));
}

std::vector<std::string> TempDir::Entries() const { return EntriesOf(path_); }

std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder)))
    names.push_back(Utf8(entry.path().filename()));
  // Directory iteration has no set order, so sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

SmallFileSystem::SmallFileSystem(std::size_t bytes) {
#ifdef __linux__
  std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  // Fails without root; the result is only recorded, so that a test can ask Mounted() and skip.
  mounted_ = ::mount("tmpfs", folder_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
#else
  (void)bytes;
#endif
}

SmallFileSystem::~SmallFileSystem() {
#ifdef __linux__
  // Runs before folder_ is destroyed, which matters because a mount point cannot be removed.
  // MNT_DETACH lets the unmount succeed even while a file in it is still open.
  if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
#endif
}

Bytes ReadBytes(const std::string& path) {
#ifdef _WIN32
  // Sharing every right, as a reader that keeps out of the way: a staged key copy, which
  // deletes itself on close, opens only so.
  HANDLE file = CreateFileW(FsPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot read " + path);
  Bytes bytes;
  std::uint8_t buffer[1 << 16];
  DWORD got = 0;
  bool read = true;
  // At the end of the file ReadFile succeeds with got at 0, while an error returns FALSE, so read
  // tells them apart after the loop. A 70000-byte file comes as 65536, 4464, then 0.
  while ((read = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  CloseHandle(file);
  if (!read) throw std::runtime_error("cannot read " + path);
  return bytes;
#else
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
#endif
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // Looks at the link itself, so a dangling link exists. An error other than a missing path, such
  // as a refused folder, also counts as existing.
  return std::filesystem::symlink_status(FsPath(path), ignored).type() != std::filesystem::file_type::not_found;
}

void MakePrivateFolder(const std::string& path) {
  std::filesystem::create_directories(FsPath(path).parent_path());
#ifdef _WIN32
  // The user's alone, nothing inherited: under wine, a folder that others may enter.
  win32::PrivateSecurity security(win32::PrivateSecurity::kFolder);
  if (security.Get() == nullptr) throw std::runtime_error("no access list to make " + path + " with");
  if (!CreateDirectoryW(FsPath(path).c_str(), security.Get())) throw std::runtime_error("cannot make " + path);
#else
  // Fails if the folder is already there, so an existing one with wider permissions is never taken
  // over. Missing parents get default permissions.
  if (::mkdir(path.c_str(), 0700) != 0) throw std::runtime_error("cannot make " + path);
#endif
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  // Keeps the low 8 bits of each draw. The standard fixes mt19937's sequence, so a seed gives the
  // same bytes on every platform.
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

#ifndef _WIN32
mode_t ModeOf(const std::string& path, Links links) {
  struct stat info {};
  const int result = links == Links::Followed ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  // The mask drops the file type: 0100640 for a regular file becomes 0640.
  return result == 0 ? (info.st_mode & 07777) : 0;
}
#endif

}  // namespace zelk::testing
