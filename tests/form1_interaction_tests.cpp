// What the main window does when it is used: clicks and keys, the choosers, the commands,
// and the About window's and the program's lifetimes.
#include <QAccessible>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "tests/form1_test.h"
#include "about/qt/form2.h"
#include "mainwindow/qt/common_dialog.h"
#include "windowkit/qt/wrapping_check_box.h"

namespace zelk::qt {

void Form1Test::optionsAreOneExclusivePair() {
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

void Form1Test::checkBoxCaptionTogglesIt() {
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

void Form1Test::choosersFillThePathFields() {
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
void Form1Test::desktopChooserOffersTheLastPath() {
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

// A chooser that takes the activation, as the desktop's does, and leaves the program
// without an active window, as Qt's does once its name completer has shown its list.
class ChooserLeavingNoActiveWindow : public testing::FakeCommonDialog {
 public:
  bool ShowOpen() override {
    QWidget chooser;
    chooser.show();
    chooser.activateWindow();
    QApplication::setActiveWindow(&chooser);
    chooser.hide();
    QApplication::setActiveWindow(nullptr);
    return FakeCommonDialog::ShowOpen();
  }
};

// After either chooser, chosen or cancelled, the window is active again with the focus on
// the button that opened it, whatever had the focus before.
void Form1Test::focusReturnsToTheOpeningButton() {
  auto chooser = std::make_unique<ChooserLeavingNoActiveWindow>();
  ChooserLeavingNoActiveWindow* dialog = chooser.get();
  Form1 f(std::move(chooser), dir_.filePath(QStringLiteral("TEMPZelk")).toStdString());
  f.show();
  f.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&f));
  for (QPushButton* button : {f.Command2, f.Command3}) {
    for (const bool chosen : {true, false}) {
      if (chosen) dialog->next = "/docs/lettre.txt"; else dialog->next.reset();
      f.Command1->setFocus();
      button->click();
      QCOMPARE(QApplication::activeWindow(), &f);
      QCOMPARE(QApplication::focusWidget(), button);
    }
  }
}

// The desktop's chooser says which file it asks for, in its description; its title stays
// the desktop's. Its captions name their lists, so that it is the description a screen
// reader reads as it opens.
void Form1Test::desktopChooserSaysWhichFileItAsksFor() {
  Form1 f(nullptr, dir_.filePath(QStringLiteral("TEMPZelk")).toStdString());
  f.show();
  const QString title = QFileDialog().windowTitle();
  QStringList told;
  for (QPushButton* button : {f.Command3, f.Command2}) {
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      told << QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Description) << dialog->windowTitle();
      for (const char* caption : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
        if (dialog->findChild<QLabel*>(QString::fromLatin1(caption))->buddy() == nullptr) told << caption;
      dialog->reject();
    });
    button->click();
  }
  QCOMPARE(told, (QStringList{"Choisir le fichier clé", title, "Choisir le fichier à crypter ou décrypter", title}));
}

// Each "Choisir" button tells a screen reader the file now chosen, after its name; what
// the window shows does not change.
void Form1Test::choisirButtonsDescribeTheChosenFile() {
  Window w(dir_.path());
  Form1& f = *w.form1;
  auto description = [](QWidget* button) {
    return QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description);
  };
  QCOMPARE(description(f.Command2), QString());
  QCOMPARE(description(f.Command3), QString());
  w.Choose(f.Command3, QStringLiteral("/clés/clé secrète.txt"));
  QCOMPARE(description(f.Command3), QStringLiteral("Fichier clé : /clés/clé secrète.txt"));
  QCOMPARE(description(f.Command2), QString());
  w.Choose(f.Command2, QStringLiteral("/docs/lettre.txt"));
  QCOMPARE(description(f.Command2), QStringLiteral("Fichier à crypter/décrypter : /docs/lettre.txt"));
  QCOMPARE(description(f.Command3), QStringLiteral("Fichier clé : /clés/clé secrète.txt"));
  for (QPushButton* button : {f.Command2, f.Command3}) QCOMPARE(button->text(), QStringLiteral("Choisir"));
}

// The two options are one group named by the question above them, the group holding them
// alone, in order: a screen reader says the question, and each option's place "1 sur 2".
void Form1Test::optionsAreOneGroupForAScreenReader() {
  Window w(dir_.path());
  Form1& f = *w.form1;
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&f);
  QAccessibleInterface* group = QAccessible::queryAccessibleInterface(f.Option1)->parent();
  QVERIFY(group != nullptr);
  QCOMPARE(group->role(), QAccessible::Grouping);
  QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Algorithme à utiliser"));
  QCOMPARE(group->parent()->object(), &f);
  QCOMPARE(group->childCount(), 2);
  QCOMPARE(group->child(0)->object(), f.Option1);
  QCOMPARE(group->child(1)->object(), f.Option2);
  QCOMPARE(QAccessible::queryAccessibleInterface(f.Option2)->parent(), group);
  QCOMPARE(group->indexOfChild(QAccessible::queryAccessibleInterface(f.Option2)), 1);
  QVERIFY(group->child(1)->state().checked && !group->child(0)->state().checked);
  QCOMPARE(group->child(0)->role(), QAccessible::RadioButton);
  QCOMPARE(group->child(0)->text(QAccessible::Name), QStringLiteral("Somme octet par octet"));
  // The window lists the group once, and the options only within it.
  int groups = 0;
  for (int i = 0; i < window->childCount(); ++i) {
    QVERIFY(window->child(i)->object() != f.Option1 && window->child(i)->object() != f.Option2);
    if (window->child(i) == group) ++groups;
  }
  QCOMPARE(groups, 1);
  QCOMPARE(window->indexOfChild(group) >= 0, true);
  // Selecting through the screen reader selects, as a click does.
  group->child(0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  QVERIFY(f.Option1->isChecked() && f.Logic().State().Option1);
}

void Form1Test::commandsThroughTheWindow() {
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
void Form1Test::enterClicksTheFocusedButton() {
  Window w(dir_.path());
  w.ShowActive();
  w.dialog->next = "/cles/photo.jpg";
  w.form1->Command3->setFocus();
  QTest::keyClick(w.form1->Command3, Qt::Key_Enter);
  QCOMPARE(w.form1->Text3->text(), QStringLiteral("/cles/photo.jpg"));
  QCOMPARE(w.form1->Label5->text(), QStringLiteral("En attente..."));
}

void Form1Test::escapeDoesNothing() {
  Window w(dir_.path());
  w.ShowActive();
  QTest::keyClick(w.form1.get(), Qt::Key_Escape);
  QVERIFY(w.form1->isVisible());
  QCOMPARE(w.form1->Label5->text(), QStringLiteral("En attente..."));
}

void Form1Test::aboutWindowIsSingleAndModeless() {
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

void Form1Test::quitterEndsTheProgramWithBothWindows() {
  Window w(dir_.path());
  w.ShowActive();
  QTest::mouseClick(w.form1->Command6, Qt::LeftButton);
  QTimer::singleShot(0, [&] { QTest::mouseClick(w.form1->Command4, Qt::LeftButton); });
  QVERIFY(ProgramEnds());
}

void Form1Test::programEndsWhenItsLastWindowCloses() {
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

}  // namespace zelk::qt
