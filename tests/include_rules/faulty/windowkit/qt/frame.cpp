// Defines a macro declaring a two-int array, and a bracket string.
#define ZELK_FRAME(x) \
  int x[2] = {0, 1};
const char* frame_open = "[";
#include "engine/posix/io.h"
