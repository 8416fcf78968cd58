#include "engine/core.h"
#include <unistd.h>
