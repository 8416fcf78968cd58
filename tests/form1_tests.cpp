#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "windowkit/qt/controls.h"
#include "windowkit/qt/dialog_font.h"
#include "tests/drawn_text.h"
#include "tests/fake_common_dialog.h"
#include "mainwindow/qt/form1.h"
#include "about/qt/form2.h"
#include "mainwindow/qt/common_dialog.h"
#include "windowkit/qt/wrapping_check_box.h"

namespace zelk::qt {

using testing::DrawnText;
using testing::FakeCommonDialog;
using testing::MeasureButton;
using testing::MeasureLabel;

class Form1Test : public QObject {
  Q_OBJECT

 private:
  // A main window whose choosers answer from a fake, staging into the test's folder.
  struct Window {
    explicit Window(const QString& folder) {
      auto chooser = std::make_unique<FakeCommonDialog>();
      dialog = chooser.get();
      form1 = std::make_unique<Form1>(std::move(chooser), (folder + QStringLiteral("/TEMPZelk")).toStdString());
    }
    void Choose(QPushButton* button, const QString& path) {
      dialog->next = path.toStdString();
      QTest::mouseClick(button, Qt::LeftButton);
    }
    void ShowActive() {
      form1->show();
      form1->activateWindow();
      if (!QTest::qWaitForWindowActive(form1.get())) qWarning("main window did not become active");
    }
    std::unique_ptr<Form1> form1;
    FakeCommonDialog* dialog;
  };

  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QString Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qWarning("cannot write test file");
    return path;
  }
  static int OpenAboutWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<Form2*>(widget) != nullptr) ++count;
    return count;
  }
  // Runs the event loop as the program does, failing if it has not ended within a few seconds.
  static bool ProgramEnds() {
    bool timedOut = false;
    QTimer::singleShot(5000, [&] {
      timedOut = true;
      QCoreApplication::exit(1);
    });
    return QApplication::exec() == 0 && !timedOut;
  }

  QTemporaryDir dir_;

 private slots:
  void cleanup() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<Form2*>(widget) != nullptr) delete widget;
  }

  void initialState() {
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

  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    auto row = [](const char* name, const char* parent, int l, int t, int w, int h, const char* text) {
      QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << QRect(l, t, w, h)
                          << QString::fromUtf8(text);
    };
    row("Command6", "Form1", 120, 120, 3255, 495, "A propos...");
    row("Frame1", "Form1", 3480, 0, 3735, 615, "Statut");
    row("Label5", "Frame1", 120, 240, 3495, 255, "En attente...");
    row("Text4", "Form1", 3960, 240, 495, 285, "Text4");
    row("Label1", "Form1", 120, 720, 3135, 255, "Fichier à crypter/décrypter :         .................");
    row("Command2", "Form1", 3720, 720, 1215, 255, "Choisir");
    row("Text1", "Form1", 120, 960, 7095, 285, "");
    row("Label2", "Form1", 120, 1440, 3135, 255,
        "Fichier sortie :                               .................");
    row("Text2", "Form1", 120, 1680, 7095, 285, "");
    row("Label3", "Form1", 120, 2160, 3135, 255,
        "Fichier clé :                                  .................");
    row("Command3", "Form1", 3720, 2160, 1215, 255, "Choisir");
    row("Text3", "Form1", 120, 2400, 7095, 285, "");
    row("Label4", "Form1", 120, 3000, 1935, 255, "Algorithme à utiliser :");
    row("Option1", "Form1", 120, 3240, 2055, 255, "Somme octet par octet");
    row("Option2", "Form1", 2400, 3240, 2655, 255, "Xor bit à bit (un peu plus rapide)");
    row("Check1", "Form1", 120, 3720, 7065, 495,
        "Copier le fichier clé sur le disque (cette option est utile si le fichier clé est sur un lecteur lent "
        "tel qu'un lecteur de disquette). La copie est supprimée en fin d'opération.");
    row("Command1", "Form1", 120, 4320, 1455, 375, "Crypter");
    row("Command5", "Form1", 1800, 4320, 1455, 375, "Décrypter");
    row("Command4", "Form1", 5760, 4320, 1455, 375, "Quitter");
    row("Picture1", "Form1", 120, 4800, 7095, 975, "");
  }

  // Every control in its box, with its text whole: no caption wider or taller than its box.
  void controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    Window w(dir_.path());
    Form1& f = *w.form1;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* widget = f.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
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

  void statusSentencesFitTheStatusLine() {
    Window w(dir_.path());
    for (const char* sentence : {kWaitingStatus, kSuccessStatus, kFailureStatus}) {
      w.form1->Label5->setText(QString::fromUtf8(sentence));
      const DrawnText drawn = MeasureLabel(*w.form1->Label5);
      QVERIFY2(drawn.Whole(), drawn.Describe() + " for " + sentence);
    }
  }

  void tabOrder_data() {
    QTest::addColumn<bool>("option1");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Xor selected") << false
        << QStringList{"Command2", "Command3", "Command4", "Option2", "Command5", "Command6", "Check1",
                       "Picture1", "Command1"};
    QTest::newRow("Somme selected") << true
        << QStringList{"Command2", "Command3", "Command4", "Option1", "Command5", "Command6", "Check1",
                       "Picture1", "Command1"};
  }

  void tabOrder() {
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

  void optionsAreOneExclusivePair() {
    Window w(dir_.path());
    Form1& f = *w.form1;
    QTest::mouseClick(f.Option1, Qt::LeftButton);
    QVERIFY(f.Option1->isChecked() && !f.Option2->isChecked());
    QVERIFY(f.Logic().State().Option1);
    QTest::mouseClick(f.Option1, Qt::LeftButton);  // clicking the selected one changes nothing
    QVERIFY(f.Option1->isChecked());
    QTest::mouseClick(f.Option2, Qt::LeftButton);
    QVERIFY(!f.Option1->isChecked() && f.Option2->isChecked());
    QVERIFY(!f.Logic().State().Option1);
  }

  void checkBoxCaptionTogglesIt() {
    Window w(dir_.path());
    Form1& f = *w.form1;
    w.ShowActive();
    QLabel* caption = f.Check1->Caption();
    QTest::mouseClick(f.Check1, Qt::LeftButton, {}, caption->geometry().center());
    QVERIFY(f.Check1->isChecked());
    QCOMPARE(f.Logic().State().Check1, 1);
    QTest::keyClick(f.Check1, Qt::Key_Space);
    QCOMPARE(f.Logic().State().Check1, 0);
  }

  void choosersFillThePathFields() {
    Window w(dir_.path());
    Form1& f = *w.form1;
    w.Choose(f.Command2, QStringLiteral("/docs/lettre.txt"));
    QCOMPARE(f.Text1->text(), QStringLiteral("/docs/lettre.txt"));
    QCOMPARE(f.Text2->text(), QStringLiteral("/docs/lettre.txt.zlk"));
    QCOMPARE(f.Text3->text(), QString());
    w.Choose(f.Command3, QStringLiteral("/clés/photo.jpg"));
    QCOMPARE(f.Text3->text(), QStringLiteral("/clés/photo.jpg"));
    QCOMPARE(f.Text1->text(), QStringLiteral("/docs/lettre.txt"));
    w.Choose(f.Command2, QStringLiteral("/docs/lettre.txt.zlk"));
    QCOMPARE(f.Text2->text(), QStringLiteral("/docs/lettre.txt.zlk.zlk"));

    w.dialog->next.reset();  // cancel in both roles
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    QTest::mouseClick(f.Command3, Qt::LeftButton);
    QCOMPARE(f.Text1->text(), QStringLiteral("/docs/lettre.txt.zlk"));
    QCOMPARE(f.Text2->text(), QStringLiteral("/docs/lettre.txt.zlk.zlk"));
    QCOMPARE(f.Text3->text(), QStringLiteral("/clés/photo.jpg"));
  }

  // The real chooser: modal to its owner, starting from the path chosen last in either role.
  void desktopChooserOffersTheLastPath() {
    const QString first = Write(dir_.filePath(QStringLiteral("première.txt")), "a");
    const QString second = Write(dir_.filePath(QStringLiteral("clé.bin")), "b");
    QWidget owner;
    QtCommonDialog chooser(&owner);
    QStringList offered;
    auto answer = [&](const QString& path, bool accept) {
      QTimer::singleShot(0, [&, path, accept] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        offered << (dialog->selectedFiles().isEmpty() ? QString() : dialog->selectedFiles().constFirst());
        dialog->selectFile(path);
        QDialog* asDialog = dialog;
        if (accept) asDialog->accept(); else asDialog->reject();
      });
    };
    answer(first, true);
    QVERIFY(chooser.ShowOpen());
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(chooser.FileName())), first);
    answer(second, true);
    QVERIFY(chooser.ShowOpen());
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(chooser.FileName())), second);
    answer(first, false);
    QVERIFY(!chooser.ShowOpen());
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(chooser.FileName())), second);
    QCOMPARE(offered.size(), 3);
    QCOMPARE(offered[1], first);
    QCOMPARE(offered[2], second);
  }

  void commandsThroughTheWindow() {
    Window w(dir_.path());
    Form1& f = *w.form1;
    const QByteArray plain("Cher ami, voici la lettre.");
    const QString input = Write(dir_.filePath(QStringLiteral("lettre.txt")), plain);
    const QString key = Write(dir_.filePath(QStringLiteral("photo.jpg")), "une phrase de passe");
    w.Choose(f.Command2, input);
    w.Choose(f.Command3, key);
    QTest::mouseClick(f.Option1, Qt::LeftButton);
    QTest::mouseClick(f.Check1, Qt::LeftButton);

    QTest::mouseClick(f.Command1, Qt::LeftButton);
    QCOMPARE(f.Label5->text(), QStringLiteral("Le fichier a été crypté ou décrypté avec succés."));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    const QByteArray encrypted = Read(input + QStringLiteral(".zlk"));
    QCOMPARE(encrypted.size(), plain.size());
    QCOMPARE(static_cast<unsigned char>(encrypted[0]), static_cast<unsigned char>(('C' + 'u') % 256));
    QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("TEMPZelk"))));
    QCOMPARE(f.Text4->text(), dir_.filePath(QStringLiteral("TEMPZelk/photo.jpg")));

    const QString encryptedPath = Write(dir_.filePath(QStringLiteral("copie.zlk")), encrypted);
    w.Choose(f.Command2, encryptedPath);
    QTest::keyClick(f.Command5, Qt::Key_Space);
    QCOMPARE(f.Label5->text(), QStringLiteral("Le fichier a été crypté ou décrypté avec succés."));
    QCOMPARE(Read(encryptedPath + QStringLiteral(".zlk")), plain);

    QFile::remove(key);
    QTest::keyClick(f.Command1, Qt::Key_Return);
    QCOMPARE(f.Label5->text(), QStringLiteral("Une erreur s'est produite pendant l'opération."));
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // No button is the window's default: Enter clicks the focused one, not "Crypter".
  void enterClicksTheFocusedButton() {
    Window w(dir_.path());
    w.ShowActive();
    w.dialog->next = "/cles/photo.jpg";
    w.form1->Command3->setFocus();
    QTest::keyClick(w.form1->Command3, Qt::Key_Enter);
    QCOMPARE(w.form1->Text3->text(), QStringLiteral("/cles/photo.jpg"));
    QCOMPARE(w.form1->Label5->text(), QStringLiteral("En attente..."));
  }

  void escapeDoesNothing() {
    Window w(dir_.path());
    w.ShowActive();
    QTest::keyClick(w.form1.get(), Qt::Key_Escape);
    QVERIFY(w.form1->isVisible());
    QCOMPARE(w.form1->Label5->text(), QStringLiteral("En attente..."));
  }

  void aboutWindowIsSingleAndModeless() {
    Window w(dir_.path());
    w.ShowActive();
    QTest::mouseClick(w.form1->Command6, Qt::LeftButton);
    QPointer<Form2> first = w.form1->About();
    QVERIFY(first && first->isVisible());
    QVERIFY(!first->isModal() && first->parentWidget() == nullptr);
    QTest::keyClick(w.form1->Command6, Qt::Key_Space);
    QCOMPARE(w.form1->About(), first.data());
    QCOMPARE(OpenAboutWindows(), 1);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    QTest::mouseClick(first->Command1, Qt::LeftButton);  // "OK"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QTest::mouseClick(w.form1->Command6, Qt::LeftButton);
    QVERIFY(w.form1->About() != nullptr);
    QCOMPARE(OpenAboutWindows(), 1);
  }

  void quitterEndsTheProgramWithBothWindows() {
    Window w(dir_.path());
    w.ShowActive();
    QTest::mouseClick(w.form1->Command6, Qt::LeftButton);
    QTimer::singleShot(0, [&] { QTest::mouseClick(w.form1->Command4, Qt::LeftButton); });
    QVERIFY(ProgramEnds());
  }

  void programEndsWhenItsLastWindowCloses() {
    Window w(dir_.path());
    w.ShowActive();
    QTest::mouseClick(w.form1->Command6, Qt::LeftButton);
    QPointer<Form2> about = w.form1->About();
    bool aboutStayedOpen = false;
    QTimer::singleShot(0, [&] { w.form1->close(); });
    QTimer::singleShot(200, [&] {
      aboutStayedOpen = about && about->isVisible() && !w.form1->isVisible();
      if (about) about->close();
    });
    QVERIFY(ProgramEnds());
    QVERIFY(aboutStayedOpen);
  }
};

}  // namespace zelk::qt

QTEST_MAIN(zelk::qt::Form1Test)
#include "form1_tests.moc"
