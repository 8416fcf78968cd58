// What a screen reader is told of the main window as it is used: the focus back on the
// button that opened a chooser, what each chooser and "Choisir" button says of its file,
// and the options as one group.
#include <QAccessible>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "tests/form1_test.h"

namespace zelk::qt {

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

}  // namespace zelk::qt
