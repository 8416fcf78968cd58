#include "mainwindow/qt/common_dialog.h"

#include <QFile>
#include <QFileDialog>

namespace zelk::qt {

bool QtCommonDialog::ShowOpen() {
  QFileDialog dialog(owner_);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!fileName_.isEmpty()) dialog.selectFile(fileName_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName_ = dialog.selectedFiles().constFirst();
  return true;
}

std::string QtCommonDialog::FileName() const { return QFile::encodeName(fileName_).toStdString(); }

}  // namespace zelk::qt
