/*
 * Keeps a file under a temporary name until it is renamed into place or removed. Take makes the
 * file and registers it for removal on interruption; MoveOnto or Remove then ends that through
 * Release. The folder's descriptor is borrowed and not closed here.
 */
#include "engine/posix/hidden_name.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

#include "engine/interrupt_cleanup.h"
#include "engine/posix/descriptor.h"
#include "engine/posix/interrupt_cleanup.h"
#include "engine/temporary_name.h"

namespace zelk::posix {
namespace {

// The longest name the folder's file system takes, in bytes.
std::size_t NameMax(int folderFd) {
  long limit = ::fpathconf(folderFd, _PC_NAME_MAX);
  return limit > 0 && limit < NAME_MAX ? static_cast<std::size_t>(limit) : NAME_MAX;
}

}  // namespace

std::error_code HiddenName::Take(int folderFd, const std::string& outputName,
                                 const std::function<int(const char*)>& make) {
  folderFd_ = folderFd;
  return CreateUnderTemporaryName(outputName, NameMax(folderFd), NameUnit::Utf8Byte, [&](const std::string& name) {
    // An interruption waits until the file is both made and registered; between the two, no entry
    // would name it.
    InterruptionsHeld held;
    if (make(name.c_str()) != 0) return LastError();
    if (auto error = RemoveOnInterrupt(folderFd, name.c_str(), false, token_)) {
      ::unlinkat(folderFd, name.c_str(), 0);
      return error;
    }
    name_ = name;
    return std::error_code{};
  });
}

std::error_code HiddenName::MoveOnto(const std::string& outputName) {
  // After a failed rename the name and its entry stay, so Remove can still clean up.
  if (::renameat(folderFd_, name_.c_str(), folderFd_, outputName.c_str()) != 0) return LastError();
  Release();
  return {};
}

void HiddenName::Remove() {
  if (name_.empty()) return;
  ::unlinkat(folderFd_, name_.c_str(), 0);
  Release();
}

void HiddenName::Release() {
  Forget(token_);
  token_ = -1;
  name_.clear();
}

}  // namespace zelk::posix
