#ifdef ZELK_QT
#  include <QWidget>
#endif
