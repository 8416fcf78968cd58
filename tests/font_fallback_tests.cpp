// Run with a font configuration that hides every face of Arial's metrics: the windows must
// then take the desktop's font, at the largest size at which every text still shows whole.
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <memory>

#include "windowkit/qt/dialog_font.h"
#include "mainwindow/qt/form1.h"
#include "about/qt/form2.h"
#include "mainwindow/main_window_state.h"
#include "app/qt/startup.h"
#include "tests/temp_dir.h"
#include "windowkit/qt/wrapping_check_box.h"

using namespace zelk;
using namespace zelk::qt;

namespace {

bool LabelCut(const QLabel* label) {
  return label->heightForWidth(label->width()) > label->height() || label->minimumSizeHint().width() > label->width();
}

// The texts of a window that do not show whole, as its widgets measure them.
QStringList CutTexts(QWidget* window) {
  QStringList cut;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(window) || label->text().isEmpty()) continue;
    if (LabelCut(label)) cut << label->objectName() + QLatin1Char(':') + label->text();
  }
  for (QRadioButton* option : window->findChildren<QRadioButton*>()) {
    const int indicator = option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option) +
                          option->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option);
    if (indicator + option->fontMetrics().horizontalAdvance(option->text()) > option->width() ||
        option->fontMetrics().height() > option->height())
      cut << option->objectName() + QLatin1Char(':') + option->text();
  }
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button->fontMetrics().horizontalAdvance(button->text()) >= button->width() ||
        button->fontMetrics().height() > button->height())
      cut << button->objectName() + QLatin1Char(':') + button->text();
  }
  return cut;
}

}  // namespace

class FontFallbackTests : public QObject {
  Q_OBJECT

 private:
  zelk::testing::TempDir dir_;

  // Both windows built with the font, and every text of theirs that is cut off, the two
  // status sentences included.
  QStringList CutTextsWith(const QFont& font) {
    SetDialogFont(font);
    Form1 form1(nullptr, dir_ / "TEMPZelk");
    Form2 form2;
    form1.show();
    form2.show();
    if (!QTest::qWaitForWindowExposed(&form1) || !QTest::qWaitForWindowExposed(&form2)) return {"not shown"};
    QStringList cut = CutTexts(&form1) + CutTexts(&form2);
    for (const char* sentence : {kSuccessStatus, kFailureStatus}) {
      form1.Label5->setText(QString::fromUtf8(sentence));
      if (LabelCut(form1.Label5)) cut << QStringLiteral("Label5:") + form1.Label5->text();
    }
    return cut;
  }

 private slots:
  void initTestCase() {
    for (const char* family : {"Liberation Sans", "Arimo", "Arial"})
      QVERIFY2(!QFontDatabase::hasFamily(QString::fromLatin1(family)), "the font configuration hides no face");
  }

  void takesTheDesktopFontNoLargerThanItIs() {
    ChooseWindowsFont();
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFontInfo chosen(DialogFont());
    QCOMPARE(chosen.family(), QFontInfo(desktop).family());
    QVERIFY(chosen.pixelSize() <= QFontInfo(desktop).pixelSize());
    qInfo("%s at %d px (the desktop's: %d px)", qPrintable(chosen.family()), chosen.pixelSize(),
          QFontInfo(desktop).pixelSize());
  }

  void everyTextOfBothWindowsIsWhole() {
    ChooseWindowsFont();
    const QStringList cut = CutTextsWith(DialogFont());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(" | "))));
  }

  // A label whose words fit its width at the desktop's size but whose lines do not fit its
  // height: the font chosen is smaller, and the label shows every line.
  void aWrappedLabelsHeightCountsToo() {
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFontMetrics metrics(desktop);
    const QString text = QStringLiteral("Fichier clé sur un lecteur lent tel qu'un lecteur de disquette");
    const int width = metrics.horizontalAdvance(QStringLiteral("sur un lecteur lent")) + 2;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const int linesTall = metrics.boundingRect(QRect(0, 0, width, 100000), flags, text).height();
    QVERIFY(linesTall > 2 * metrics.height());
    const BoxedText tooShort{ControlKind::Label, text, QSize(width, linesTall - metrics.height())};
    QVERIFY(!Fits(tooShort, desktop));
    const QFont chosen = ChooseDialogFont(std::span(&tooShort, 1));
    QVERIFY(QFontInfo(chosen).pixelSize() < QFontInfo(desktop).pixelSize());
    QLabel label(text);
    label.setFont(chosen);
    label.setWordWrap(true);
    label.setFixedSize(tooShort.box);
    QVERIFY2(!LabelCut(&label), qPrintable(QStringLiteral("cut at %1 px").arg(QFontInfo(chosen).pixelSize())));
  }

  // The largest size: one pixel more and some text is cut.
  void onePixelLargerCutsSomeText() {
    ChooseWindowsFont();
    QFont larger = DialogFont();
    if (larger.pixelSize() == QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).pixelSize())
      QSKIP("the desktop's own size fits");
    larger.setPixelSize(larger.pixelSize() + 1);
    const QStringList cut = CutTextsWith(larger);
    qInfo("one pixel larger: %s", qPrintable(cut.join(QLatin1String(" | "))));
    QVERIFY(!cut.isEmpty());
  }

  // The desktop's size shows what goes wrong without the choice.
  void theDesktopSizeCutsTexts() {
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    ChooseWindowsFont();
    if (QFontInfo(DialogFont()).pixelSize() == QFontInfo(desktop).pixelSize()) QSKIP("the desktop's own size fits");
    const QStringList cut = CutTextsWith(desktop);
    qInfo("at the desktop's size: %s", qPrintable(cut.join(QLatin1String(" | "))));
    QVERIFY(!cut.isEmpty());
  }
};

QTEST_MAIN(FontFallbackTests)
#include "font_fallback_tests.moc"
