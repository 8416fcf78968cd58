#include "windowkit/qt/discard_input.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>

namespace zelk::qt {
namespace {

class InputSink : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override { return event->isInputEvent(); }
};

}  // namespace

void DiscardQueuedInput() {
  InputSink sink;
  QCoreApplication::instance()->installEventFilter(&sink);
  // Handles what is queued, asks the window system to hand over all it holds for the
  // program, and handles that too: every input event among them ends in the sink.
  QGuiApplication::sync();
  QCoreApplication::instance()->removeEventFilter(&sink);
}

}  // namespace zelk::qt
