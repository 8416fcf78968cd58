#pragma once

#include <string>
#include <vector>

// What zelk_bench asks of the system, one implementation per platform.
namespace zelk::bench {

// The command-line arguments after the program name, in UTF-8.
std::vector<std::string> Arguments(int argc, char** argv);
// Size of the file at path in MiB; 0 when it cannot be read.
double FileMebibytes(const std::string& path);
// Peak memory of this process in KiB: the peak resident set on Linux, the peak working
// set on Windows.
long PeakMemoryKiB();

}  // namespace zelk::bench
