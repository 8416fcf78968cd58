// The chooser opens wide enough for its columns' French texts: every header, size, kind
// and date it lists is whole, on a screen of ordinary size at every scale.
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/qt/startup.h"
#include "mainwindow/qt/common_dialog.h"

class ChooserWidthTests : public QObject {
  Q_OBJECT

  QTemporaryDir settings_;

 private slots:
  void initTestCase() {
    // The chooser keeps its columns' widths in the user's settings: those of a folder of
    // the test's own, fresh, so that Qt's own widths are the ones fitted.
    QVERIFY(settings_.isValid());
    qputenv("XDG_CONFIG_HOME", settings_.path().toLocal8Bit());
    zelk::qt::UseFrench(*qApp);
  }

  // Over a folder, and files of the widest size and date texts, with a long kind.
  void everyColumnShowsItsWholeTexts() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sous-dossier")));
    const struct {
      const char* name;
      qint64 size;
    } kFiles[] = {{"lettre.txt", 1023}, {"photo de vacances.jpeg", 1023 * 1024 + 1000}, {"archive.zlk", 0}};
    for (const auto& entry : kFiles) {
      QFile file(dir.filePath(QString::fromUtf8(entry.name)));
      QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(entry.size));
      QVERIFY(file.setFileTime(QDateTime(QDate(2024, 12, 26), QTime(20, 38)), QFileDevice::FileModificationTime));
    }

    QWidget owner;
    zelk::qt::QtCommonDialog chooser(&owner);
    QStringList cut;
    int shown = 0;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
      dialog->setDirectory(dir.path());
      QAbstractItemModel* model = view->model();
      if (QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 4; }, 5000)) {
        QTest::qWait(50);  // the view lays its rows out
        QHeaderView* header = view->header();
        for (int column = 1; column < header->count(); ++column) {
          if (header->sectionSizeHint(column) > header->sectionSize(column))
            cut << model->headerData(column, Qt::Horizontal).toString();
          // The widest of the column's cells, as the view measures them.
          if (static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column) > header->sectionSize(column)) {
            QStringList cells;
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
              cells << model->index(row, column, view->rootIndex()).data().toString();
            cut << cells.join(QStringLiteral(", "));
          }
          shown += model->rowCount(view->rootIndex());
        }
        if (header->sectionPosition(header->count() - 1) + header->sectionSize(header->count() - 1) >
            view->viewport()->width())
          cut << QStringLiteral("(the columns run past the view)");
      }
      dialog->reject();
    });
    QVERIFY(!chooser.ShowOpen());
    QCOMPARE(shown, 12);
    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("cut: ") + cut.join(QStringLiteral(" | "))));
  }
};

QTEST_MAIN(ChooserWidthTests)
#include "chooser_width_tests.moc"
