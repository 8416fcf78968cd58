#include "windowkit/layout.h"
