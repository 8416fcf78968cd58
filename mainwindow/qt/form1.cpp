/*
 * Builds the main window from Form1Layout and ties it to Form1Logic. Clicks and option changes go
 * to logic_ by control name; logic_ answers through the Form1View overrides, where FieldChanged
 * copies one field of its state into the control of that name. The widgets must exist before
 * logic_ is given the view, and the view is withdrawn first on destruction.
 */
#include "mainwindow/qt/form1.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "about/qt/form2.h"
#include "mainwindow/form1_layout.h"
#include "mainwindow/qt/common_dialog.h"
#include "resources/qt/images.h"
#include "windowkit/accessibility.h"
#include "windowkit/qt/accessibility.h"
#include "windowkit/qt/controls.h"
#include "windowkit/qt/discard_input.h"
#include "windowkit/qt/dialog_font.h"
#include "windowkit/qt/fixed_window.h"
#include "windowkit/qt/wrapping_check_box.h"

namespace zelk::qt {
namespace {

// The three path captions pad their words to the "Choisir" buttons with runs of spaces
// and dots, a few pixels wider than the box at the dialog font; a hair less room between
// the characters keeps every dot.
void TightenPathCaption(QLabel* label) {
  QFont font = label->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.15);
  label->setFont(font);
}

// Decodes with the file name encoding, the reverse of encodeName in QtCommonDialog::FileName.
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

Form1::Form1(std::unique_ptr<CommonDialog> chooser, std::optional<std::string> stagingFolder)
    : QWidget(nullptr, FixedWindowFlags(Form1Layout())),
      CommonDialog1(chooser ? std::move(chooser) : std::make_unique<QtCommonDialog>(this)),
      logic_(std::move(stagingFolder)) {
  ApplyWindowSpec(this, Form1Layout());
  setWindowIcon(MainWindowIcon(devicePixelRatioF()));
  setFont(DialogFont());
  BuildControls();
  ForwardButtons(this, Form1Layout(), [this](const char* name) { logic_.Click(name); },
                 [this](const char* name, bool checked) { logic_.Toggled(name, checked); });
  // logic_ gets a bare pointer. CommonDialog1 is declared before logic_, so it is destroyed after
  // it.
  logic_.SetCommonDialog(CommonDialog1.get());
  logic_.SetView(this);
}

Form1::~Form1() {
  // From here on logic_ has no view to call while the window is taken apart.
  logic_.SetView(nullptr);
  // The override cursor belongs to the whole application and would outlast this window.
  if (busyCursorShown_) QApplication::restoreOverrideCursor();
  // The About window is created without a parent, so Qt does not delete it with this one. If it is
  // already gone, the QPointer is null and the delete does nothing.
  delete form2_;
}

void Form1::BuildControls() {
  // Qualified because the member of the same name hides the namespace's function. The lookups
  // below find by name what this call creates.
  qt::BuildControls(this, Form1Layout());
  Command1 = Built<QPushButton>(this, "Command1");
  Command2 = Built<QPushButton>(this, "Command2");
  Command3 = Built<QPushButton>(this, "Command3");
  Command4 = Built<QPushButton>(this, "Command4");
  Command5 = Built<QPushButton>(this, "Command5");
  Command6 = Built<QPushButton>(this, "Command6");
  Frame1 = Built<QGroupBox>(this, "Frame1");
  Label1 = Built<QLabel>(this, "Label1");
  Label2 = Built<QLabel>(this, "Label2");
  Label3 = Built<QLabel>(this, "Label3");
  Label4 = Built<QLabel>(this, "Label4");
  Label5 = Built<QLabel>(this, "Label5");
  Text1 = Built<QLineEdit>(this, "Text1");
  Text2 = Built<QLineEdit>(this, "Text2");
  Text3 = Built<QLineEdit>(this, "Text3");
  Text4 = Built<QLineEdit>(this, "Text4");
  Option1 = Built<QRadioButton>(this, "Option1");
  Option2 = Built<QRadioButton>(this, "Option2");
  Check1 = Built<WrappingCheckBox>(this, "Check1");
  Picture1 = Built<QLabel>(this, "Picture1");

  for (QLabel* caption : {Label1, Label2, Label3}) TightenPathCaption(caption);
  Picture1->setPixmap(BannerPixmap(Picture1->devicePixelRatioF()));
  ExposeToAssistiveTechnology(this, Form1Layout());
}

// Asks the event loop to end with code 0 and returns; the window is not destroyed here.
void Form1::EndProgram() { QCoreApplication::exit(0); }

void Form1::ShowAboutWindow() {
  // The QPointer turns null once the window is destroyed, and a new one is then made; otherwise
  // the existing one is brought to the front.
  if (!form2_) form2_ = new Form2;
  form2_->show();
  form2_->raise();
  form2_->activateWindow();
}

void Form1::Refocus(std::string_view control) {
  // A chooser whose name completer showed its list leaves Qt without an active window,
  // and a screen reader without a focus, though the window manager gave it back.
  activateWindow();
  QApplication::setActiveWindow(this);
  // The name must be that of a control in the layout, as the result is used unchecked. It is
  // copied into a string because a string_view need not end in a null character.
  BuiltControl(this, std::string(control).c_str())->setFocus(Qt::OtherFocusReason);
}

void Form1::FieldChanged(Field field) {
  // The pointer shape is shown by the cursor and not by a control, so it leaves before the lookup
  // by name.
  if (field == Field::Pointer) return ShowPointer(logic_.State().pointer);
  const std::string& text = FieldText(logic_.State(), field);
  QWidget* control = BuiltControl(this, ControlName(field));
  if (auto* pathField = qobject_cast<QLineEdit*>(control)) {
    pathField->setText(FromPath(text));
    DescribeByField(this, Form1Layout(), ControlName(field), pathField->text());
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(QString::fromStdString(text));
  }
  // Comes last, so that the control already holds its new text when it is announced.
  if (IsLiveStatus(Form1Layout(), ControlName(field))) AnnounceStatus(control);
}

void Form1::CommandEnded() { DiscardQueuedInput(); }

void Form1::ShowPointer(PointerCode pointer) {
  const bool busy = pointer == PointerCode::Hourglass;
  // Qt stacks override cursors. Without this check, Hourglass set twice would push two, and the
  // single restore that follows would leave the wait cursor showing.
  if (busy == busyCursorShown_) return;
  busyCursorShown_ = busy;
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor); else QApplication::restoreOverrideCursor();
}

}  // namespace zelk::qt
