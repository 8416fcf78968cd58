#pragma once

// Windows only: a named pipe served by the test, to hand the program as a path.
#include <windows.h>

#include <string>

#include "engine/win32/utf16.h"

namespace zelk::testing {

using win32::WideFromUtf8;

// A pipe that a program of the user's serves: a stream, not a file on a disk, whatever
// its name or attributes say. Each open takes one of its instances.
class ServedPipe {
 public:
  ServedPipe() : path_(R"(\\.\pipe\zelk-test-)" + std::to_string(GetCurrentProcessId())) {
    const std::wstring name = WideFromUtf8(path_).value();
    for (HANDLE& instance : instances_)
      instance = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 4096,
                                  4096, 0, nullptr);
  }
  ~ServedPipe() {
    for (HANDLE instance : instances_) CloseHandle(instance);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  HANDLE instances_[4];
};

}  // namespace zelk::testing
