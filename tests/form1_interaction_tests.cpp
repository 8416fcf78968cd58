// What the main window does when it is used: clicks and keys, the choosers, the commands,
// and the About window's and the program's lifetimes.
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

// The click has to reach both the widgets and Logic().State(), because the commands take the byte
// rule from that state and not from the buttons.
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

// The click is sent to the check box itself, at the centre of its caption, so the box's own
// clickable area has to take in the caption. State().Check1 is a number: 1 after the click, 0
// again after Space.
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
  // Choosing the input leaves the key path alone, and choosing the key below leaves the input
  // alone.
  QCOMPARE(f.Text3->text(), QString());
  w.Choose(f.Command3, QStringLiteral("/clés/photo.jpg"));
  QCOMPARE(f.Text3->text(), QStringLiteral("/clés/photo.jpg"));
  QCOMPARE(f.Text1->text(), QStringLiteral("/docs/lettre.txt"));
  // The suffix is added without looking at the name, so an input already ending in ".zlk" gets a
  // second one and the output path still differs from the input's.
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
  // The accented names make the comparisons below cover the encoding too: FileName() gives bytes,
  // which decodeName turns back into a QString.
  const QString first = Write(dir_.filePath(QStringLiteral("première.txt")), "a");
  const QString second = Write(dir_.filePath(QStringLiteral("clé.bin")), "b");
  QWidget owner;
  QtCommonDialog chooser(&owner);
  QStringList offered;
  // Call this before ShowOpen(), which blocks while the dialog is open: the zero timer fires
  // inside the dialog's own event loop. The path and the choice are copied because the timer runs
  // after this lambda has returned.
  auto answer = [&](const QString& path, bool accept) {
    QTimer::singleShot(0, [&, path, accept] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      // Recorded before selectFile() changes the selection, so it is what the chooser offered on
      // opening.
      offered << (dialog->selectedFiles().isEmpty() ? QString() : dialog->selectedFiles().constFirst());
      dialog->selectFile(path);
      // QFileDialog makes accept() protected; through the QDialog pointer it can be called, and
      // the override still runs.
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
  // The first file is selected and then the dialog is cancelled, so FileName() must keep the
  // second.
  answer(first, false);
  QVERIFY(!chooser.ShowOpen());
  QCOMPARE(QFile::decodeName(QByteArray::fromStdString(chooser.FileName())), second);
  QCOMPARE(offered.size(), 3);
  QCOMPARE(offered[1], first);
  QCOMPARE(offered[2], second);
}

void Form1Test::commandsThroughTheWindow() {
  Window w(dir_.path());
  Form1& f = *w.form1;
  const QByteArray plain("Cher ami, voici la lettre.");
  const QString input = Write(dir_.filePath(QStringLiteral("lettre.txt")), plain);
  const QString key = Write(dir_.filePath(QStringLiteral("photo.jpg")), "une phrase de passe");
  w.Choose(f.Command2, input);
  w.Choose(f.Command3, key);
  // Option1 selects the byte sum, and Check1 has the key file copied to TEMPZelk for the run.
  QTest::mouseClick(f.Option1, Qt::LeftButton);
  QTest::mouseClick(f.Check1, Qt::LeftButton);

  QTest::mouseClick(f.Command1, Qt::LeftButton);
  QCOMPARE(f.Label5->text(), QStringLiteral("Le fichier a été crypté ou décrypté avec succés."));
  QVERIFY(QApplication::overrideCursor() == nullptr);
  const QByteArray encrypted = Read(input + QStringLiteral(".zlk"));
  QCOMPARE(encrypted.size(), plain.size());
  // The first output byte is the first input byte plus the first key byte: 'C' (67) + 'u' (117) =
  // 184.
  QCOMPARE(static_cast<unsigned char>(encrypted[0]), static_cast<unsigned char>(('C' + 'u') % 256));
  // The copied key is gone with its folder once the run ends, while Text4 still shows the path it
  // had.
  QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("TEMPZelk"))));
  QCOMPARE(f.Text4->text(), dir_.filePath(QStringLiteral("TEMPZelk/photo.jpg")));

  // Decryption reads copie.zlk and writes copie.zlk.zlk, with the key and options still set from
  // above, so the match with the plain text can come only from this run.
  const QString encryptedPath = Write(dir_.filePath(QStringLiteral("copie.zlk")), encrypted);
  w.Choose(f.Command2, encryptedPath);
  QTest::keyClick(f.Command5, Qt::Key_Space);
  QCOMPARE(f.Label5->text(), QStringLiteral("Le fichier a été crypté ou décrypté avec succés."));
  QCOMPARE(Read(encryptedPath + QStringLiteral(".zlk")), plain);

  // The key path stays in Text3 but its file is gone, so the failure arises during the run; the
  // busy pointer must be restored on that path too.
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
  // A run would have replaced this text with the success or failure sentence, so it shows that
  // "Crypter" was not clicked.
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
  // A QPointer becomes null when the window is deleted, which the check after "OK" relies on.
  QPointer<Form2> first = w.form1->About();
  QVERIFY(first && first->isVisible());
  QVERIFY(!first->isModal() && first->parentWidget() == nullptr);
  QTest::keyClick(w.form1->Command6, Qt::Key_Space);
  QCOMPARE(w.form1->About(), first.data());
  QCOMPARE(OpenAboutWindows(), 1);
  QVERIFY(QApplication::activeModalWidget() == nullptr);

  QTest::mouseClick(first->Command1, Qt::LeftButton);  // "OK"
  // Deferred deletions wait for an event loop that this test does not return to, so they are
  // delivered by hand; until then the pointer would not be null.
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
  // A quit requested before an event loop runs has no effect, so the click is queued to arrive
  // once one is running.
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
  // By now the main window has been closed for a while. Had that ended the program, this timer
  // would not have run in time and aboutStayedOpen would still be false.
  QTimer::singleShot(200, [&] {
    aboutStayedOpen = about && about->isVisible() && !w.form1->isVisible();
    if (about) about->close();
  });
  QVERIFY(ProgramEnds());
  QVERIFY(aboutStayedOpen);
}

}  // namespace zelk::qt
