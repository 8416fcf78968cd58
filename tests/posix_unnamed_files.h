#pragma once

// Linux: a process in which the kernel refuses unnamed files (O_TMPFILE), as vfat, exfat or
// NFS do, so that the tests reach the hidden named temporary on any file system.

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace zelk::testing {

#if defined(__x86_64__)
constexpr bool kCanRefuseUnnamedFiles = true;
#else
constexpr bool kCanRefuseUnnamedFiles = false;  // the filter below knows x86-64 system calls only
#endif

// Makes the kernel refuse unnamed files in this process, as vfat, exfat or NFS do.
inline bool RefuseUnnamedFiles() {
#if defined(__x86_64__)
  constexpr unsigned kUnnamedBit = O_TMPFILE & ~O_DIRECTORY;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kUnnamedBit),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kUnnamedBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  return false;
#endif
}

}  // namespace zelk::testing
