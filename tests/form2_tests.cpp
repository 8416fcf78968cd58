/*
 * Checks the About window through real widgets: its frame and fixed size, the place and text of
 * its controls, its keyboard focus, and what closes it. Tests that need a live window get it from
 * Open() and hold it in a QPointer, which turns null once the window is destroyed. That lets
 * IsGone() tell a deleted window from a hidden one. The control checks are data-driven, one row
 * per expected control, and build their own window without showing it.
 */
#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "windowkit/qt/controls.h"
#include "windowkit/qt/dialog_font.h"
#include "tests/drawn_text.h"
#include "tests/expected_controls.h"
#include "about/qt/form2.h"

namespace zelk::qt {

class Form2Test : public QObject {
  Q_OBJECT

 private:
  // A shown About window, active, as "A propos..." leaves it.
  static QPointer<Form2> Open() {
    // No parent is given, so a test whose window is not deleted by closing must delete it itself.
    QPointer<Form2> form2 = new Form2;
    form2->show();
    form2->activateWindow();
    // A warning rather than a failure: checks that don't depend on focus can still run on a
    // desktop that refuses activation.
    if (!QTest::qWaitForWindowActive(form2)) qWarning("About window did not become active");
    return form2;
  }
  static bool IsGone(const QPointer<Form2>& form2) {
    // deleteLater() waits for an event loop, and none runs between the test's steps. Delivering
    // the deferred deletions here makes the answer immediate.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form2.isNull();
  }

 private slots:
  void window() {
    QPointer<Form2> form2 = Open();
    QCOMPARE(form2->windowTitle(), QStringLiteral("A propos de Zelk"));
    QCOMPARE(form2->size(), QSize(422, 336));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(form2->minimumSize(), form2->maximumSize());
    QVERIFY(form2->parentWidget() == nullptr);
    const Qt::WindowFlags flags = form2->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!form2->isModal());
    QVERIFY(!form2->windowIcon().isNull());
    for (QWidget* child : form2->findChildren<QWidget*>())
      QVERIFY2(child->isVisible() && child->isEnabled(), qPrintable(child->objectName()));
    delete form2;
  }

  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    for (const testing::ExpectedControl& c : testing::kForm2ExpectedControls)
      QTest::newRow(c.name) << QString::fromLatin1(c.name) << QRect(c.left, c.top, c.width, c.height)
                            << QString::fromUtf8(c.text);
  }

  // Every control in its box, with its text exactly as written and whole: every line it
  // needs at its box's width fits the box's height.
  void controls() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    // On the stack, and so never closed here: a window that deletes itself on closing must come
    // from new.
    Form2 form2;
    auto* widget = form2.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->parentWidget(), &form2);
    QCOMPARE(widget->geometry(), TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr && !accessible->text(QAccessible::Name).isEmpty());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      QCOMPARE(label->text().toUtf8(), text.toUtf8());
      const testing::DrawnText drawn = testing::MeasureLabel(*label);
      QVERIFY2(drawn.Whole(), drawn.Describe());
      QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else {
      auto* button = qobject_cast<QPushButton*>(widget);
      QVERIFY(button != nullptr);
      QCOMPARE(button->text().toUtf8(), text.toUtf8());
      const testing::DrawnText drawn = testing::MeasureButton(*button);
      QVERIFY2(drawn.Whole(), drawn.Describe());
    }
  }

  void okHoldsTheFocusAndIsTheOnlyFocusableControl() {
    QPointer<Form2> form2 = Open();
    QCOMPARE(QApplication::focusWidget(), form2->Command1);
    for (QWidget* child : form2->findChildren<QWidget*>())
      if (child != form2->Command1) QCOMPARE(child->focusPolicy(), Qt::NoFocus);
    // With a single focusable control, Tab has nowhere else to go and must come back to the
    // button.
    QTest::keyClick(form2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form2->Command1);
    delete form2;
  }

  void closingWays_data() {
    // The number selects the case in closingWays(), so both lists must change together.
    QTest::addColumn<int>("way");
    QTest::newRow("OK clicked") << 0;
    QTest::newRow("Enter") << 1;
    QTest::newRow("Return") << 2;
    QTest::newRow("Space") << 3;
    QTest::newRow("title-bar close") << 4;
  }

  void closingWays() {
    QFETCH(int, way);
    QPointer<Form2> form2 = Open();
    switch (way) {
      case 0: QTest::mouseClick(form2->Command1, Qt::LeftButton); break;
      case 1: QTest::keyClick(form2->Command1, Qt::Key_Enter); break;
      case 2: QTest::keyClick(form2->Command1, Qt::Key_Return); break;
      case 3: QTest::keyClick(form2->Command1, Qt::Key_Space); break;
      case 4: form2->close(); break;
    }
    // Being hidden is not enough: the window must have been destroyed, which is why no delete
    // follows.
    QVERIFY(IsGone(form2));
  }

  void escapeLeavesItOpen() {
    QPointer<Form2> form2 = Open();
    QTest::keyClick(form2->Command1, Qt::Key_Escape);
    QTest::keyClick(form2, Qt::Key_Escape);
    // Pending deletions are delivered first, so a close that merely scheduled the deletion would
    // be caught too.
    QVERIFY(!IsGone(form2));
    QVERIFY(form2->isVisible());
    delete form2;
  }
};

}  // namespace zelk::qt

QTEST_MAIN(zelk::qt::Form2Test)
#include "form2_tests.moc"
