#include "mainwindow/qt/common_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace zelk::qt {
namespace {

// The chooser's sizes and dates, which Qt writes in the desktop's language whatever the
// program's, written in French.
class FrenchFileDetails : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr) return QIdentityProxyModel::data(index, role);
    const QModelIndex file = mapToSource(index);
    const QLocale french(QLocale::French, QLocale::France);
    switch (index.column()) {
      case kSizeColumn:
        if (!files->isDir(file)) return french.formattedDataSize(files->size(file));
        break;
      case kModifiedColumn:
        return french.toString(files->lastModified(file), QLocale::ShortFormat);
      default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  // QFileSystemModel's columns: name, size, kind, last modified.
  static constexpr int kSizeColumn = 1;
  static constexpr int kModifiedColumn = 3;
};

}  // namespace

bool QtCommonDialog::ShowOpen() {
  QFileDialog dialog(owner_);
  dialog.setProxyModel(new FrenchFileDetails(&dialog));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!fileName_.isEmpty()) dialog.selectFile(fileName_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName_ = dialog.selectedFiles().constFirst();
  return true;
}

std::string QtCommonDialog::FileName() const { return QFile::encodeName(fileName_).toStdString(); }

}  // namespace zelk::qt
