#pragma once

// POSIX: the staging folder as StagingFolder holds it, and what the leftover pass asks of the
// copies, shared by posix/staging_folder.cpp and the system's own way to make the key copy
// (linux/key_copy.cpp).

#include <string>

#include "mainwindow/staging/staging_folder.h"

namespace zelk {

// Its trusted parent, itself (locked against other instances), the copy while there is one,
// and what an interruption removes.
struct StagingFolder::Folder {
  int parentFd = -1;
  int fd = -1;
  std::string name;
  int copyFd = -1;
  std::string copyPath;  // names the copy through copyFd, never through the folder
  int folderToken = -1;

  ~Folder();
};

// Whether a copy made in the open folder folderFd can ever be left under a name: not where
// copies have no name at all (Linux's unnamed files). Each system's way to make the copy
// says (linux/key_copy.cpp).
bool CopiesCanBeLeftNamed(int folderFd);

}  // namespace zelk
