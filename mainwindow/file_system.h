#pragma once

#include <string>
#include <system_error>

namespace zelk {

// The file operations of key staging. Each call is attempted once and says how it went;
// the caller decides what a failure means. Virtual so tests can watch the calls.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Last component of a path; empty for an empty path or one ending in a separator.
  virtual std::string GetFileName(const std::string& path);
  // Removes a file (or a link, never what it points to). Never removes a folder.
  virtual std::error_code DeleteFile(const std::string& path);
  // Creates a folder only the user can enter, with missing parents. Fails when it exists.
  virtual std::error_code CreateFolder(const std::string& path);
  // Copies a regular file byte for byte into folder under its own name, readable by the
  // user alone. Fails when something is already there.
  virtual std::error_code CopyFile(const std::string& source, const std::string& folder);
  // Removes a folder only when it is empty.
  virtual std::error_code DeleteFolder(const std::string& path);

  // True when path names nothing yet, or a real folder (not a link) owned by the user.
  virtual bool IsOwnFolderOrAbsent(const std::string& path);
  // True when both paths lead to one existing file.
  virtual bool SameFile(const std::string& first, const std::string& second);
};

}  // namespace zelk
