#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "windowkit/qt/controls.h"
#include "windowkit/qt/dialog_font.h"
#include "tests/drawn_text.h"
#include "about/qt/form2.h"

namespace zelk::qt {

class Form2Test : public QObject {
  Q_OBJECT

 private:
  // A shown About window, active, as "A propos..." leaves it.
  static QPointer<Form2> Open() {
    QPointer<Form2> form2 = new Form2;
    form2->show();
    form2->activateWindow();
    if (!QTest::qWaitForWindowActive(form2)) qWarning("About window did not become active");
    return form2;
  }
  static bool IsGone(const QPointer<Form2>& form2) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form2.isNull();
  }

 private slots:
  void window() {
    QPointer<Form2> form2 = Open();
    QCOMPARE(form2->windowTitle(), QStringLiteral("A propos de Zelk"));
    QCOMPARE(form2->size(), QSize(422, 336));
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
    auto row = [](const char* name, int l, int t, int w, int h, const char* text) {
      QTest::newRow(name) << QString::fromLatin1(name) << QRect(l, t, w, h) << QString::fromUtf8(text);
    };
    row("Label2", 240, 120, 3495, 255, "Zelk - Varn's Encryption Tool - Bridé 128 bits");
    row("Label3", 240, 360, 4335, 255, "Version 2.0 - 31/05/2002");
    row("Label4", 240, 720, 3255, 255, "Conçu et écrit par l'équipe Zelk");
    row("Label5", 240, 960, 3255, 255, "Copyright © 2002 l'équipe Zelk");
    row("Label6", 240, 1200, 3735, 255, "Contact : par la page de Zelk sur Varn");
    row("Label1", 240, 1680, 5895, 615,
        "Les algorithmes utilisés sont relativement lents. Exemple : pour crypter un fichier de 3.3 MB sur un "
        "P4 à 1.4 GHz, il a fallu 45 secondes avec l'algorithme le plus rapide... (ou le moins lent ?)");
    row("Label7", 240, 2280, 5895, 495,
        "Par contre, ce programme présente l'avantage de pouvoir utiliser n'importe quelle clé : le fichier clé "
        "peut être une image, un fichier texte, etc.");
    row("Label8", 240, 2760, 5895, 615,
        "Bien évidemment, je vous recommande de conserver précieusement votre fichier clé... Pour les adeptes des "
        "mots de passe (y en a-t-il ?) : vous pouvez utiliser un fichier texte avec votre mot de passe comme "
        "fichier clé.");
    row("Label9", 240, 3600, 5895, 855,
        "Ceci est la version bridée 128 bits de Zelk, ce qui signifie que seuls les 16 premiers octets (les 128 "
        "premiers bits) du fichier clé sont pris en compte. En effet, en France, le cryptage est limité à 128 "
        "bits. Si vous habitez un pays où le cryptage n'est pas limité, vous trouverez sur Varn la version non "
        "bridée de Zelk.");
    row("Command1", 2520, 4560, 1335, 375, "OK");
  }

  // Every control in its box, with its text exactly as written and whole: every line it
  // needs at its box's width fits the box's height.
  void controls() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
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
    QTest::keyClick(form2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form2->Command1);
    delete form2;
  }

  void closingWays_data() {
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
    QVERIFY(IsGone(form2));
  }

  void escapeLeavesItOpen() {
    QPointer<Form2> form2 = Open();
    QTest::keyClick(form2->Command1, Qt::Key_Escape);
    QTest::keyClick(form2, Qt::Key_Escape);
    QVERIFY(!IsGone(form2));
    QVERIFY(form2->isVisible());
    delete form2;
  }
};

}  // namespace zelk::qt

QTEST_MAIN(zelk::qt::Form2Test)
#include "form2_tests.moc"
