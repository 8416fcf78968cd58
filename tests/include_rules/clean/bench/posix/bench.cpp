#include "engine/posix/io.h"
#ifdef __linux__
#include <sys/stat.h>
#endif
