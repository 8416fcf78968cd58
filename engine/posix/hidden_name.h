#pragma once

// A file on its way into place under a hidden name beside its output, on any POSIX system.

#include <functional>
#include <string>
#include <system_error>

namespace zelk::posix {

// The name comes from the neutral rule (engine/temporary_name.h), cut to the folder's own
// limit. While the file has it, an interruption of the program removes it; where that cannot
// be promised, the file does not keep the name and Take fails.
class HiddenName {
 public:
  HiddenName() = default;
  HiddenName(const HiddenName&) = delete;
  HiddenName& operator=(const HiddenName&) = delete;
  ~HiddenName() { Remove(); }

  // Gives a file a fresh hidden name beside outputName in the open folder folderFd, which must
  // stay open while the name is held. make(name) makes a file of that name there (creates one,
  // or links one), never over anything: 0, or -1 with errno (EEXIST when the name is taken).
  std::error_code Take(int folderFd, const std::string& outputName, const std::function<int(const char*)>& make);
  bool Taken() const { return !name_.empty(); }
  // Renames the file onto outputName, replacing what is there in one step.
  std::error_code MoveOnto(const std::string& outputName);
  // Removes the file of that name, if there is one.
  void Remove();

 private:
  void Release();

  int folderFd_ = -1;
  std::string name_;
  int token_ = -1;
};

}  // namespace zelk::posix
