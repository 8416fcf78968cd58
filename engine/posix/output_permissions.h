#pragma once

// The permissions an output takes on any POSIX system.

#include <string>
#include <sys/types.h>
#include <system_error>

namespace zelk::posix {

// As cp gives a new file: the input's permission bits within the umask, never wider than an
// earlier output's, which a re-run must not open up; and the input's group.
struct OutputPermissions {
  mode_t mode = 0600;
  gid_t group = 0;
};

// Works them out for the output outputName in the open folder folderFd, from the input open
// as inputFd. An earlier output the user may not write is refused.
std::error_code PermissionsFor(int folderFd, const std::string& outputName, int inputFd,
                               OutputPermissions& permissions);

// Gives them to the open file fd. The group bits go where the group cannot be given; a file
// system that keeps no owners or modes has nothing to set.
std::error_code GivePermissions(int fd, OutputPermissions permissions);

}  // namespace zelk::posix
