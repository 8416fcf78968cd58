#pragma once

// Windows only: what differs when the program runs under wine, which gives Windows programs
// a Unix system's files. Wine keeps no access lists: it turns the list a file is given into
// Unix permission bits, and the list it reports back out of them.

namespace zelk::win32 {

bool RunsUnderWine();

}  // namespace zelk::win32
