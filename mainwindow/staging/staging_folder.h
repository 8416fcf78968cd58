#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "engine/file_access.h"

// windows.h turns these names into macros for its wide API; included before this header,
// it would rename the methods below in some files and not in others.
#ifdef _WIN32
#undef CopyFile
#undef DeleteFile
#endif

namespace zelk {

// The file operations of key staging. Each call is attempted once and says how it went;
// the caller decides what a failure means. Virtual so tests can watch the calls.
//
// The staging folder is opened and checked once, by CreateFolder, and every later step
// works inside that very folder, whatever happens to its path meanwhile. One object
// holds at most one open staging folder.
class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem();

  // Last component of a path; empty for an empty path or one ending in a separator.
  virtual std::string GetFileName(const std::string& path);
  // Opens the staging folder at path, creating it (and missing parents) for the user alone
  // when absent, and holds it, locked against other instances, until DeleteFolder.
  // Refused when it is a link, not the user's, in a base folder others may change, in use, or
  // when an interruption of the program could not be made to remove it.
  virtual std::error_code CreateFolder(const std::string& path);
  // The open staging folder's path, links resolved: where the run finds the staged copy.
  virtual std::string FolderPath() const;
  // Removes the file called name from the open staging folder (never a folder, never
  // anything elsewhere).
  virtual std::error_code DeleteFile(const std::string& name);
  // Copies at most the first maxBytes bytes of the regular file source into the open staging
  // folder under its own name, readable by the user alone. Fails when something is already
  // there, and leaves no copy when it fails.
  virtual std::error_code CopyFile(const std::string& source, std::uint64_t maxBytes);
  // Removes every file directly inside the open staging folder but the files at keep's paths
  // (the user's own, chosen from inside it). The folder is held by one instance alone, so
  // any other file in it was left there by a command that was killed. Folders stay.
  virtual std::error_code RemoveLeftovers(const std::vector<std::string>& keep);
  // Removes the open staging folder when it is empty, and lets it go in any case.
  virtual std::error_code DeleteFolder();

  // True when name in the open staging folder and path lead to one existing file.
  virtual bool SameFile(const std::string& name, const std::string& path);

 private:
  struct Folder;
  // A single name inside the staging folder, never one that leads out of it or that the
  // platform would read as another name.
  static bool IsPlainName(const std::string& name);
  // Makes the file name in the open folder for writing, never over anything already there,
  // for the user alone, and removed should the program be interrupted before it is deleted;
  // not made at all where that cannot be promised.
  std::error_code CreateCopy(const std::string& name, NativeHandle& to);
  static std::error_code CloseCopy(NativeHandle to);
  // The names of the files (not folders) in the open folder; a folder changed while it is
  // read may skip some.
  std::error_code FilesInFolder(std::vector<std::string>& names);

  Folder* folder_ = nullptr;
};

}  // namespace zelk
