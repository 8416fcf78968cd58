#include "mainwindow/qt/common_dialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace zelk::qt {
namespace {

// QFileSystemModel's columns: name, size, kind, last modified.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kKindColumn = 2;
constexpr int kModifiedColumn = 3;

// Built once: it is asked for every cell the chooser paints.
const QLocale& French() {
  static const QLocale french(QLocale::French, QLocale::France);
  return french;
}

// The chooser's sizes and dates, which Qt writes in the desktop's language whatever the
// program's, written in French.
class FrenchFileDetails : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr) return QIdentityProxyModel::data(index, role);
    const QModelIndex file = mapToSource(index);
    switch (index.column()) {
      case kSizeColumn:
        if (!files->isDir(file)) return French().formattedDataSize(files->size(file));
        break;
      case kModifiedColumn:
        return French().toString(files->lastModified(file), QLocale::ShortFormat);
      default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
  }
};

// The widest text a column of the detailed view shows, besides its header: the largest
// size of each unit, a date with two-digit day, month and time, a common kind.
QStringList WidestTexts(int column) {
  QStringList texts;
  if (column == kSizeColumn) {
    for (qint64 unit = 1; unit <= (qint64{1} << 40); unit <<= 10)
      texts << French().formattedDataSize(unit * 1023 + unit - 1);
  } else if (column == kModifiedColumn) {
    texts << French().toString(QDateTime(QDate(2088, 12, 28), QTime(20, 48)), QLocale::ShortFormat);
  } else if (column == kKindColumn) {
    texts << QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(QStringLiteral("jpeg"))
          << QCoreApplication::translate("QAbstractFileIconProvider", "Folder");
  }
  return texts;
}

// Qt sizes the detailed view's columns for English texts and dates; the French ones are
// wider. Each column but the name's is widened to its header and its widest text, and
// the chooser to hold them all beside the name's, as far as the screen allows; on a
// narrower screen the name's column gives up the room.
void FitColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return;
  QHeaderView* header = view->header();
  const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
  const QAbstractItemView* cells = view;  // whose widest-cell measure is public
  int total = 0;
  for (int column = 0; column < header->count(); ++column) {
    int needed = std::max(header->sectionSizeHint(column), cells->sizeHintForColumn(column));
    for (const QString& text : WidestTexts(column))
      needed = std::max(needed, view->fontMetrics().horizontalAdvance(text) + margins);
    if (column != kNameColumn && header->sectionSize(column) < needed) header->resizeSection(column, needed);
    total += header->sectionSize(column);
  }
  const int missing = total - view->viewport()->width();
  if (missing <= 0) return;
  const int wanted = dialog.width() + missing;
  const int frame = dialog.frameGeometry().width() - dialog.width();
  const int room = dialog.screen() != nullptr ? dialog.screen()->availableGeometry().width() - frame : wanted;
  const int width = std::min(wanted, std::max(dialog.width(), room));
  dialog.resize(width, dialog.height());
  if (const int shortfall = wanted - width; shortfall > 0)
    header->resizeSection(kNameColumn, std::max(header->sectionSizeHint(kNameColumn),
                                                header->sectionSize(kNameColumn) - shortfall));
}

// Fits the columns as the chooser is shown, before it reaches the screen, and again each
// time a folder's files are listed: a kind may be wider than any foreseen.
class ColumnFitter : public QObject {
 public:
  explicit ColumnFitter(QFileDialog* dialog) : QObject(dialog), dialog_(dialog) {
    dialog->installEventFilter(this);
    if (auto* files = dialog->findChild<QFileSystemModel*>())
      connect(files, &QFileSystemModel::directoryLoaded, this, [this] {
        QTimer::singleShot(0, this, [this] { FitColumns(*dialog_); });  // once the view has the rows
      });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == dialog_ && event->type() == QEvent::Show) FitColumns(*dialog_);
    return false;
  }

 private:
  QFileDialog* dialog_;
};

// The captions of the folder and kind lists name them, as the name field's names it: a
// screen reader then says them with their lists, and the chooser's own description when
// it opens rather than those captions on their own.
void NameListsByTheirCaptions(QFileDialog& dialog) {
  const struct {
    const char* caption;
    const char* list;
  } kPairs[] = {{"lookInLabel", "lookInCombo"}, {"fileTypeLabel", "fileTypeCombo"}};
  for (const auto& pair : kPairs) {
    auto* caption = dialog.findChild<QLabel*>(QString::fromLatin1(pair.caption));
    auto* list = dialog.findChild<QWidget*>(QString::fromLatin1(pair.list));
    if (caption != nullptr && list != nullptr && caption->buddy() == nullptr) caption->setBuddy(list);
  }
}

}  // namespace

bool QtCommonDialog::ShowOpen() {
  QFileDialog dialog(owner_);
  dialog.setProxyModel(new FrenchFileDetails(&dialog));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setAccessibleDescription(QString::fromStdString(description_));
  NameListsByTheirCaptions(dialog);
  if (!fileName_.isEmpty()) dialog.selectFile(fileName_);
  new ColumnFitter(&dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName_ = dialog.selectedFiles().constFirst();
  return true;
}

std::string QtCommonDialog::FileName() const { return QFile::encodeName(fileName_).toStdString(); }

}  // namespace zelk::qt
