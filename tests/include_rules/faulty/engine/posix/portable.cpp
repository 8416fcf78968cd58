#include "engine/linux/unnamed.h"
