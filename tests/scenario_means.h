#pragma once

// What the scenario table needs of the platform to set a scene up and to read it back:
// links, read-only files, permissions, files held open, and writes or flushes that fail. One
// implementation per platform (posix_scenario_means.cpp, win32_scenario_means.cpp).
#include <cstdint>
#include <string>
#include <system_error>

namespace zelk::testing {

// False when the platform cannot make one here (wine makes no symbolic links).
bool MakeSymbolicLink(const std::string& target, const std::string& link);
bool MakeHardLink(const std::string& target, const std::string& link);

// Marks a file so that the user means it to be kept as it is.
void MakeReadOnly(const std::string& path);
// Makes a file or folder that no one may change, rename or remove (Linux's immutable
// attribute, as root on a file system that has it); false where that cannot be done.
bool MakeImmutable(const std::string& path);
// Undoes MakeReadOnly and MakeImmutable on everything under folder, so that it can be removed.
void AllowRemoval(const std::string& folder);

// Another program holding a file open as long as this lives: on Windows sharing reading and
// writing but not deletion, so that the file can be neither removed nor renamed meanwhile.
class HeldOpen {
 public:
  explicit HeldOpen(const std::string& path);
  ~HeldOpen();
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool Held() const;

 private:
  std::intptr_t handle_;  // a descriptor, or a HANDLE
};

// The permissions a file shows, in the platform's terms (mode bits; or the read-only,
// hidden and system attributes), of the file itself, not of what a link leads to.
std::uint32_t PermissionsOf(const std::string& path);
// Gives the input, and an earlier output, permissions that the finished output must
// narrow to (0640 and 0600 on Linux; nothing on Windows).
void SetInputPermissions(const std::string& path);
void SetEarlierOutputPermissions(const std::string& path);
// What the finished output must show, given what the input showed and what the earlier
// file at the output path showed (when there was one): on Linux, the input's bits within
// the umask and never wider than the earlier output's; on Windows, neither read-only nor
// hidden.
std::uint32_t OutputPermissions(std::uint32_t input, const std::uint32_t* earlier);

// Holds the file open for writing while it lives, as a database or a virtual machine does
// with its files.
class HeldForWriting {
 public:
  explicit HeldForWriting(const std::string& path);
  ~HeldForWriting();
  HeldForWriting(const HeldForWriting&) = delete;
  HeldForWriting& operator=(const HeldForWriting&) = delete;
  bool Holds() const;

 private:
  std::intptr_t handle_;
};

// From Arm() until it goes, the run's writes fail once a few hundred bytes are written (as
// on a full disk), or its flushes of the output fail (as on a failing disk).
class InjectedFault {
 public:
  enum Kind { kNone, kFailingWrite, kFailingFlush };
  explicit InjectedFault(Kind kind) : kind_(kind) {}
  InjectedFault(const InjectedFault&) = delete;
  InjectedFault& operator=(const InjectedFault&) = delete;
  ~InjectedFault();
  void Arm();
  // The error a run fails with once the fault is armed, as the platform reports it.
  std::error_code Error() const;

 private:
  Kind kind_;
  bool armed_ = false;
};

}  // namespace zelk::testing
