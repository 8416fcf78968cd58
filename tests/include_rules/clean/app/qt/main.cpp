#include "windowkit/qt/view.h"
