#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "engine/file_access.h"

namespace zelk {

// The open staging folder and the one key copy a command makes in it. Each call is attempted
// once and says how it went; the caller decides what a failure means. Virtual so tests can
// watch the calls.
//
// No file in the folder is ever deleted, replaced or read by a name taken from the user's
// paths: the copy is a new file of the program's own (see own_copy.h), and all a user's
// file there can do is stay as it is.
class StagingFolder {
 public:
  StagingFolder() = default;
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  virtual ~StagingFolder();

  // Opens the staging folder at path, creating it (and missing parents) for the user alone
  // when absent, and holds it until DeleteFolder: every later step works inside that very
  // folder, whatever happens to its path meanwhile. Refused when it is a link, not the user's,
  // in a base folder others may change (Linux), open to others (Windows, which never changes
  // the list of a folder that was there), or when an interruption of the program could not be
  // made to remove it. Fails with device_or_resource_busy while another instance holds it, and
  // while this object holds one already (which stays held as it was).
  virtual std::error_code CreateFolder(const std::string& path);
  // Removes from the open folder what a killed command (or a power cut) left of its copy:
  // only files that bear every mark of a copy of ours (own_copy.h), and none that is one of
  // the files at keep's paths. Where no copy ever has a name, nothing is looked at.
  virtual std::error_code DeleteLeftoverCopies(const std::vector<std::string>& keep);
  // Copies at most the first maxBytes bytes (a key's few) of the regular file source into a
  // new file of the program's own in the open folder, readable by the user alone and held
  // until DeleteCopy. Never over anything there; leaves no copy when it fails. One copy at a
  // time.
  virtual std::error_code CopyKey(const std::string& source, std::size_t maxBytes);
  // A path that names the copy, and nothing else, while it is held: what the run reads.
  // Empty when there is no copy.
  virtual std::string CopyPath() const;
  // The copy held, as a file of the disk: what the run must find at CopyPath, whoever may
  // have put another file under that name meanwhile (Windows). Fails when there is no copy.
  virtual std::error_code CopyIdentity(FileIdentity& identity) const;
  // Lets the copy go, and with it its file: nothing of it stays.
  virtual std::error_code DeleteCopy();
  // Lets the copy and the folder go, removing the folder when it is empty; on Windows only a
  // folder this object made (operation_not_permitted for one it found there), as a name
  // there may lead to another folder (another case of it, a link wine does not show).
  virtual std::error_code DeleteFolder();

 private:
  struct Folder;
  // Makes the copy's file, new and empty, for writing, holds it and its path in folder_;
  // on Linux it has no name, so that nothing of it can outlive the program.
  std::error_code CreateCopy(NativeHandle& to);

  Folder* folder_ = nullptr;
};

}  // namespace zelk
