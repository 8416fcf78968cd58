#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace zelk {

// The engine's whole access to files, one implementation per platform (engine/posix/ with
// engine/linux/, engine/win32/). Paths are UTF-8.

#ifdef _WIN32
using NativeHandle = void*;  // a HANDLE
#else
using NativeHandle = int;    // a file descriptor
#endif

// Identity of a file on disk, to tell when two paths lead to the same file
// (device and inode, or volume serial number and file index).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What tells that a file changed: its size, its last modification time, which a program
// may set back, and, where nothing else guards the file (see InputFile::OpenGuarded), the
// last change of its status, which every write, cut and time change moves and no program
// sets back (0 where it is not read).
struct FileVersion {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  bool operator==(const FileVersion&) const = default;
};

// A regular file open for reading from its first byte.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  ~InputFile();

  // Anything but a regular file (folder, FIFO, device) is refused without blocking,
  // and a path that names nothing is not created.
  std::error_code Open(const std::string& path);
  // Opens as Open does a file to be read whole, which no other program may change unseen
  // meanwhile: one that holds it open for writing now is refused (Refusal::InputInUse).
  // Windows lets no other program open it for writing until Close; Linux takes a read lease,
  // which any program opening the file for writing or cutting it breaks, and gives it up at
  // once so that program is not held up: WriterCame then says so. Where no lease can be
  // had (a file of another owner, a file system that takes none), the file's status change
  // time in Version is what tells.
  std::error_code OpenGuarded(const std::string& path);
  // Whether another program opened the file for writing since OpenGuarded.
  bool WriterCame() const;
  bool IsOpen() const;
  // Reads until size bytes or the end of the file; count receives the bytes read.
  std::error_code ReadUpTo(std::uint8_t* buffer, std::size_t size, std::size_t& count);
  std::error_code Identity(FileIdentity& identity) const;
  std::error_code Version(FileVersion& version) const;
  // Closes now and says how it went.
  std::error_code Close();
  NativeHandle Native() const { return handle_; }

 private:
  // Lets go of what OpenGuarded took, before the handle closes.
  void EndGuard();

  NativeHandle handle_ = InvalidHandle();
  bool guarded_ = false;  // a lease held, or no writer possible
  static constexpr NativeHandle InvalidHandle() {
#ifdef _WIN32
    return nullptr;
#else
    return -1;
#endif
  }
};

// The output of a run: built aside from the output path, readable by the user alone, and put
// there only by Commit, so that an earlier file at that path stays as it was until the new one
// is whole. Abandoned (nothing left behind) when destroyed uncommitted.
class OutputFile {
 public:
  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Prepares a new, empty output for outputPath. The finished file takes the permissions
  // of permissionsFrom, the run's input, limited as a new file's are and never wider than an
  // earlier output's. An earlier output the user may not write is refused.
  std::error_code Create(const std::string& outputPath, const InputFile& permissionsFrom);
  std::error_code WriteAll(const std::uint8_t* buffer, std::size_t size);
  // Puts the bytes written at the output path, replacing an earlier file there. Returns only
  // once the bytes and the name are on stable storage.
  std::error_code Commit();

 private:
  struct State;
  State* state_;
};

// Writes all size bytes to a file open for writing, retrying interrupted writes. A write
// that takes nothing counts as a full disk.
std::error_code WriteAll(NativeHandle to, const std::uint8_t* buffer, std::size_t size);

// Follows links; fails when nothing is at path.
std::error_code IdentityOf(const std::string& path, FileIdentity& identity);

}  // namespace zelk
