// Qt's own texts, those of the file chooser, are French whatever the desktop's language.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/qt/startup.h"

class FrenchChooserTests : public QObject {
  Q_OBJECT

 private slots:
  void chooserSpeaksFrenchOnAnEnglishDesktop() {
    QCOMPARE(QLocale::system().language(), QLocale::English);  // set by the test's environment
    zelk::UseFrench(*qApp);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("Voir dans :"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(), QStringLiteral("&Nom de fichier :"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
    QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Ouvrir"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Ouvrir"));
  }
};

QTEST_MAIN(FrenchChooserTests)
#include "french_chooser_tests.moc"
