// The main window as it starts: its controls' places and texts, each whole in its box,
// and the tab order.
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionButton>
#include <QtTest>

#include "windowkit/qt/controls.h"
#include "windowkit/qt/dialog_font.h"
#include "tests/drawn_text.h"
#include "tests/expected_controls.h"
#include "tests/form1_test.h"
#include "windowkit/qt/wrapping_check_box.h"

namespace zelk::qt {

using testing::DrawnText;
using testing::MeasureButton;
using testing::MeasureLabel;

void Form1Test::initialState() {
  Window w(dir_.path());
  w.ShowActive();
  Form1& f = *w.form1;
  QCOMPARE(f.windowTitle(), QStringLiteral("Zelk - V 2.0 - Bridé 128 bits (voir à propos)"));
  QCOMPARE(f.size(), QSize(489, 390));
  QCOMPARE(f.minimumSize(), f.maximumSize());
  QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
  QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(!f.windowIcon().isNull());
  for (QLineEdit* field : {f.Text1, f.Text2, f.Text3}) {
    QCOMPARE(field->text(), QString());
    QVERIFY(!field->isEnabled());
  }
  QVERIFY(!f.Text4->isVisible());
  QCOMPARE(f.Text4->text(), QStringLiteral("Text4"));
  // Every other control is shown and usable.
  for (QWidget* widget : std::initializer_list<QWidget*>{f.Command1, f.Command2, f.Command3, f.Command4, f.Command5,
                                                     f.Command6, f.Frame1, f.Label1, f.Label2, f.Label3, f.Label4,
                                                     f.Label5, f.Option1, f.Option2, f.Check1, f.Picture1})
    QVERIFY2(widget->isVisible() && widget->isEnabled(), qPrintable(widget->objectName()));
  QVERIFY(!f.Option1->isChecked());
  QVERIFY(f.Option2->isChecked());
  QVERIFY(!f.Check1->isChecked());
  // The commands read what the window shows.
  QCOMPARE(f.Logic().State().Option1, false);
  QCOMPARE(f.Logic().State().Option2, true);
  QCOMPARE(f.Logic().State().Check1, 0);
  QCOMPARE(f.Logic().State().Text4, std::string("Text4"));
  QCOMPARE(f.Frame1->title(), QStringLiteral("Statut"));
  QCOMPARE(f.Label5->text(), QStringLiteral("En attente..."));
  QCOMPARE(QApplication::focusWidget(), f.Command1);
  QCOMPARE(f.Picture1->pixmap().size(), QSize(468, 60));
  QVERIFY(f.About() == nullptr);
}

void Form1Test::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("visible");
  for (const testing::ExpectedControl& c : testing::kForm1ExpectedControls)
    QTest::newRow(c.name) << QString::fromLatin1(c.name) << QString::fromLatin1(c.container ? c.container : "Form1")
                          << QRect(c.left, c.top, c.width, c.height) << QString::fromUtf8(c.text) << c.enabled
                          << c.visible;
}

// Every control in its box, with its text whole: no caption wider or taller than its box.
void Form1Test::controls() {
  QFETCH(QString, name);
  QFETCH(QString, parent);
  QFETCH(QRect, twips);
  QFETCH(QString, text);
  QFETCH(bool, enabled);
  QFETCH(bool, visible);
  Window w(dir_.path());
  Form1& f = *w.form1;
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  auto* widget = f.findChild<QWidget*>(name);
  QVERIFY(widget != nullptr);
  QCOMPARE(widget->parentWidget()->objectName(), parent);
  QCOMPARE(widget->geometry(), TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  QCOMPARE(widget->isEnabled(), enabled);
  QCOMPARE(widget->isVisible(), visible);
  if (widget->isVisible()) {  // the hidden Text4 is never offered to a screen reader
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr && !accessible->text(QAccessible::Name).isEmpty());
  }

  QLabel* label = qobject_cast<QLabel*>(widget);
  if (auto* box = qobject_cast<WrappingCheckBox*>(widget)) label = box->Caption();
  if (label != nullptr && label != f.Picture1) {
    QCOMPARE(label->text().toUtf8(), text.toUtf8());
    const DrawnText drawn = MeasureLabel(*label);
    QVERIFY2(drawn.Whole(), drawn.Describe());
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    QCOMPARE(button->text().toUtf8(), text.toUtf8());
    const DrawnText drawn = MeasureButton(*button);
    QVERIFY2(drawn.Whole(), drawn.Describe());
  } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    QCOMPARE(field->text().toUtf8(), text.toUtf8());
  } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
    QCOMPARE(frame->title().toUtf8(), text.toUtf8());
  }
}

void Form1Test::statusSentencesFitTheStatusLine() {
  Window w(dir_.path());
  for (const char* sentence : {kWaitingStatus, kSuccessStatus, kFailureStatus}) {
    w.form1->Label5->setText(QString::fromUtf8(sentence));
    const DrawnText drawn = MeasureLabel(*w.form1->Label5);
    QVERIFY2(drawn.Whole(), drawn.Describe() + " for " + sentence);
  }
}

// The first column of caption ink right of a check box's mark, on the screen.
static int FirstCaptionColumn(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  const int markEnd = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).right();
  const QImage image = box->grab().toImage();
  for (int x = markEnd + 1; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qAlpha(image.pixel(x, y)) > 0 && qGray(image.pixel(x, y)) < 128) return x;
  return -1;
}

// The wrapping caption sits where Qt's own check box puts its one-line caption: as far
// from the mark, never against it.
void Form1Test::checkBoxCaptionKeepsItsGapFromTheMark() {
  Window w(dir_.path());
  Form1& f = *w.form1;
  QCheckBox plain(QStringLiteral("Copier le fichier"), &f);
  plain.setFont(f.Check1->font());
  plain.setGeometry(0, 0, f.Check1->width(), f.Check1->height());
  w.ShowActive();
  const int expected = FirstCaptionColumn(&plain);
  QVERIFY(expected > 0);
  QCOMPARE(FirstCaptionColumn(f.Check1), expected);
}

void Form1Test::tabOrder_data() {
  QTest::addColumn<bool>("option1");
  QTest::addColumn<QStringList>("order");
  QTest::newRow("Xor selected") << false
      << QStringList{"Command2", "Command3", "Command4", "Option2", "Command5", "Command6", "Check1",
                     "Picture1", "Command1"};
  QTest::newRow("Somme selected") << true
      << QStringList{"Command2", "Command3", "Command4", "Option1", "Command5", "Command6", "Check1",
                     "Picture1", "Command1"};
}

void Form1Test::tabOrder() {
  QFETCH(bool, option1);
  QFETCH(QStringList, order);
  Window w(dir_.path());
  if (option1) w.form1->Option1->setChecked(true);
  w.ShowActive();
  w.form1->Command1->setFocus();
  QStringList seen;
  for (qsizetype i = 0; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    seen << QApplication::focusWidget()->objectName();
  }
  QCOMPARE(seen, order);
}

// Each control Tab stops on shows that it has the focus, the banner included: the window's
// pixels change inside its box, and nowhere else, when the focus comes to it.
void Form1Test::everyFocusStopShowsAMark() {
  Window w(dir_.path());
  w.ShowActive();
  Form1& f = *w.form1;
  f.Command1->setFocus();
  QTest::keyClick(f.Command1, Qt::Key_Tab);  // the marks are those of keyboard focus
  QImage before = f.grab().toImage();
  for (int stop = 0; stop < 9; ++stop) {
    QWidget* left = QApplication::focusWidget();
    QTest::keyClick(left, Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    const QImage after = f.grab().toImage();
    QRect changed;
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x)
        if (after.pixel(x, y) != before.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    // What changed is the mark leaving the one and coming to the other.
    const QRect boxes = focused->geometry() | left->geometry();
    QVERIFY2(changed.intersects(focused->geometry()), qPrintable(focused->objectName() + " shows no focus mark"));
    QVERIFY2(boxes.contains(changed), qPrintable(focused->objectName()));
    before = after;
  }
  // The banner's mark is a dotted frame over the picture's edge, just inside the border;
  // the picture is left as it was within.
  f.Picture1->setFocus(Qt::TabFocusReason);
  const QImage marked = f.Picture1->grab().toImage();
  f.Command1->setFocus(Qt::TabFocusReason);
  const QImage plain = f.Picture1->grab().toImage();
  const QRect inside = f.Picture1->contentsRect();
  int edge = 0;
  for (int y = 0; y < marked.height(); ++y)
    for (int x = 0; x < marked.width(); ++x) {
      if (marked.pixel(x, y) == plain.pixel(x, y)) continue;
      const bool onEdge = x == inside.left() || x == inside.right() || y == inside.top() || y == inside.bottom();
      QVERIFY2(inside.contains(x, y) && onEdge, qPrintable(QStringLiteral("changed at %1,%2").arg(x).arg(y)));
      ++edge;
    }
  QVERIFY2(edge >= inside.width() + inside.height() - 2, qPrintable(QString::number(edge)));
}

}  // namespace zelk::qt

QTEST_MAIN(zelk::qt::Form1Test)
