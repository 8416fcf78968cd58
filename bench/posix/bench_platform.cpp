/*
 * Answers the benchmark's questions about arguments, file size and peak memory with POSIX calls.
 */
#include "bench/bench_platform.h"

#include <sys/resource.h>
#include <sys/stat.h>

namespace zelk::bench {

std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

double FileMebibytes(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / (1 << 20) : 0.0;
}

long PeakMemoryKiB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  // Linux already reports ru_maxrss in KiB, so it needs no conversion.
  return usage.ru_maxrss;
}

}  // namespace zelk::bench
