#pragma once

// POSIX: the staging folder as StagingFolder holds it, shared by posix/staging_folder.cpp and
// the system's own way to make the key copy (linux/key_copy.cpp).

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

}  // namespace zelk
