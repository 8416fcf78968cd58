#include "mainwindow/qt/common_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>

namespace zelk::qt {
namespace {

// QFileSystemModel's columns: name, size, kind, last modified.
constexpr int kSizeColumn = 1;
constexpr int kModifiedColumn = 3;

QLocale French() { return {QLocale::French, QLocale::France}; }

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
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName_ = dialog.selectedFiles().constFirst();
  return true;
}

std::string QtCommonDialog::FileName() const { return QFile::encodeName(fileName_).toStdString(); }

}  // namespace zelk::qt
