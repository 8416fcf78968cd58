#pragma once

// The access an output takes on any POSIX system.

#include <string>
#include <sys/types.h>
#include <system_error>

#include "engine/posix/access_list.h"

namespace zelk::posix {

// As cp --preserve=mode gives a new file, within the umask: the input's permission bits and
// access list, never wider than an earlier output's, which a re-run must not open up; and
// the input's group.
struct OutputPermissions {
  AccessList access = AccessList::FromBits(0600, 0, 0);
};

// Works them out for the output outputName in the open folder folderFd, from the input open
// as inputFd. An earlier output the user may not write is refused.
std::error_code PermissionsFor(int folderFd, const std::string& outputName, int inputFd,
                               OutputPermissions& permissions);

// Gives them to the open file fd. The group's permission goes where the group cannot be given; a
// file system that keeps no owners or modes has nothing to set, one without access lists
// the bits that let no one in whom the list shuts out.
std::error_code GivePermissions(int fd, OutputPermissions permissions);

}  // namespace zelk::posix
