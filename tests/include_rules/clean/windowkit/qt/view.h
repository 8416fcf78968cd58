#include <QWidget>
#include "windowkit/layout.h"
