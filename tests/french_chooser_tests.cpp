// Qt's own texts, those of the file chooser, are French whatever the desktop's language:
// its captions and buttons, and the sizes, kinds and dates of the files it lists.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/qt/startup.h"
#include "mainwindow/qt/common_dialog.h"

class FrenchChooserTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(QLocale::system().language() != QLocale::French);  // set by the test's environment
    zelk::qt::UseFrench(*qApp);
  }

  void captionsAndButtons() {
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

  // The program's own chooser, in its detailed view, over a folder and a file of known
  // size and date.
  void sizesKindsAndDates() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sous-dossier")));
    QFile file(dir.filePath(QStringLiteral("lettre.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Cher ami, à bientôt") == 21 && file.flush());
    QVERIFY(file.setFileTime(QDateTime(QDate(2002, 5, 31), QTime(14, 30)), QFileDevice::FileModificationTime));
    file.close();

    QWidget owner;
    zelk::qt::QtCommonDialog chooser(&owner);
    QMap<QString, QStringList> rows;
    QStringList headers;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      dialog->setViewMode(QFileDialog::Detail);
      dialog->setDirectory(dir.path());
      auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
      QAbstractItemModel* model = view->model();
      QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 2; }, 5000);
      const QModelIndex root = view->rootIndex();
      for (int column = 0; column < model->columnCount(root); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
      for (int row = 0; row < model->rowCount(root); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(root); ++column)
          cells << model->index(row, column, root).data().toString();
        rows[cells.first()] = cells;
      }
      dialog->reject();
    });
    QVERIFY(!chooser.ShowOpen());
    QCOMPARE(headers, (QStringList{"Nom", "Taille", "Type", "Dernière modification"}));
    QCOMPARE(rows.value(QStringLiteral("lettre.txt")).value(1), QStringLiteral("21 octets"));
    QCOMPARE(rows.value(QStringLiteral("lettre.txt")).value(3), QStringLiteral("31/05/2002 14:30"));
    QCOMPARE(rows.value(QStringLiteral("sous-dossier")).value(2), QStringLiteral("Dossier"));
    // A folder's own size on the disk says nothing of what it holds: none is shown.
    QCOMPARE(rows.value(QStringLiteral("sous-dossier")).size(), headers.size());
    QCOMPARE(rows.value(QStringLiteral("sous-dossier")).value(1), QString());
  }
};

QTEST_MAIN(FrenchChooserTests)
#include "french_chooser_tests.moc"
