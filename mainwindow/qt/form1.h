#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "mainwindow/common_dialog.h"
#include "mainwindow/form1_logic.h"
#include "about/qt/form2.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zelk::qt {

class WrappingCheckBox;

// The main window. It only binds its widgets to the state record of Form1Logic and
// forwards the clicks and option changes; the procedures themselves live there.
class Form1 : public QWidget, private Form1View {
  Q_OBJECT

 public:
  // chooser: the open-file chooser of both "Choisir" buttons; the desktop's when null.
  explicit Form1(std::unique_ptr<CommonDialog> chooser = nullptr,
                 std::optional<std::string> stagingFolder = DefaultStagingFolder());
  ~Form1() override;

  Form1Logic& Logic() { return logic_; }
  // The About window while it is open.
  Form2* About() const { return form2_; }

  QPushButton* Command1;  // "Crypter"
  QPushButton* Command2;  // "Choisir", input
  QPushButton* Command3;  // "Choisir", key
  QPushButton* Command4;  // "Quitter"
  QPushButton* Command5;  // "Décrypter"
  QPushButton* Command6;  // "A propos..."
  QGroupBox* Frame1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;  // the status line
  QLineEdit* Text1;
  QLineEdit* Text2;
  QLineEdit* Text3;
  QLineEdit* Text4;
  QRadioButton* Option1;
  QRadioButton* Option2;
  WrappingCheckBox* Check1;
  QLabel* Picture1;
  std::unique_ptr<CommonDialog> CommonDialog1;

 private:
  void FieldChanged(Field field) override;
  void CommandEnded() override;
  void EndProgram() override;
  void ShowAboutWindow() override;
  void Refocus(std::string_view control) override;

  void BuildControls();
  void ShowPointer(PointerCode pointer);

  Form1Logic logic_;
  QPointer<Form2> form2_;
  bool busyCursorShown_ = false;
};

}  // namespace zelk::qt
