#include <fcntl.h>
#include "engine/posix/io.h"
