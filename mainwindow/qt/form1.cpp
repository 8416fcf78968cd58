#include "mainwindow/qt/form1.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <string_view>
#include <vector>

#include "windowkit/qt/dialog_font.h"
#include "mainwindow/form1_layout.h"
#include "about/qt/form2.h"
#include "resources/qt/images.h"
#include "windowkit/qt/controls.h"
#include "mainwindow/qt/common_dialog.h"
#include "windowkit/qt/wrapping_check_box.h"

namespace zelk::qt {
namespace {

// The three path captions pad their words to the "Choisir" buttons with runs of spaces
// and dots, a few pixels wider than the box at the dialog font; a hair less room between
// the characters keeps every dot.
bool IsPathCaption(const ControlSpec& control) {
  const std::string_view name = control.name;
  return name == "Label1" || name == "Label2" || name == "Label3";
}

void TightenPathCaption(QLabel* label) {
  QFont font = label->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.15);
  label->setFont(font);
  label->setAccessibleName(label->text().section(QLatin1Char(':'), 0, 0).trimmed());
}

// The controls a user can reach by Tab; labels, the frame and the fields never take the focus.
bool TakesFocus(const ControlSpec& control) {
  switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::OptionButton:
    case ControlKind::CheckBox:
    case ControlKind::PictureBox:
      return control.tabIndex >= 0;
    default:
      return false;
  }
}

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
  SetTabOrder();
  Connect();
  logic_.SetObserver(this);
}

Form1::~Form1() {
  logic_.SetObserver(nullptr);
  if (busyCursorShown_) QApplication::restoreOverrideCursor();
  delete form2_;
}

void Form1::BuildControls() {
  for (const ControlSpec& control : Form1Layout().controls) BuildControl(control);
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

  // A path field is named for a screen reader by the caption above it.
  Text1->setAccessibleName(Label1->accessibleName());
  Text2->setAccessibleName(Label2->accessibleName());
  Text3->setAccessibleName(Label3->accessibleName());
  KeepTabOnSelectedOption();
}

void Form1::BuildControl(const ControlSpec& control) {
  QWidget* parent = control.container != nullptr ? BuiltControl(this, control.container) : this;
  switch (control.kind) {
    case ControlKind::Label: {
      QLabel* label = BoxLabel(parent, control);
      if (IsPathCaption(control)) TightenPathCaption(label);
      return;
    }
    case ControlKind::Frame:
      Placed(new QGroupBox(TextOf(control), parent), control);
      return;
    case ControlKind::TextField:
      Placed(new QLineEdit(TextOf(control), parent), control);
      return;
    case ControlKind::PushButton: {
      auto* button = Placed(new QPushButton(TextOf(control), parent), control);
      // Enter clicks the focused button, though no button is the window's default.
      button->setAutoDefault(true);
      return;
    }
    case ControlKind::OptionButton:
      Placed(new QRadioButton(TextOf(control), parent), control)->setChecked(control.checked);
      return;
    case ControlKind::CheckBox:
      Placed(new WrappingCheckBox(TextOf(control), parent), control)->setChecked(control.checked);
      return;
    case ControlKind::PictureBox: {
      auto* picture = Placed(new QLabel(parent), control);
      picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      picture->setLineWidth(2);
      picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      picture->setPixmap(BannerPixmap(picture->devicePixelRatioF()));
      picture->setFocusPolicy(Qt::TabFocus);
      picture->setAccessibleName(QStringLiteral("Zelk - Varn's Encryption Tool - Bridé 128 bits"));
      return;
    }
  }
}

// Focus follows the tab indexes and starts on the first control.
void Form1::SetTabOrder() {
  std::vector<const ControlSpec*> reachable;
  for (const ControlSpec& control : Form1Layout().controls)
    if (TakesFocus(control)) reachable.push_back(&control);
  std::ranges::sort(reachable, {}, &ControlSpec::tabIndex);
  for (std::size_t i = 0; i + 1 < reachable.size(); ++i)
    setTabOrder(BuiltControl(this, reachable[i]->name), BuiltControl(this, reachable[i + 1]->name));
  if (!reachable.empty()) BuiltControl(this, reachable.front()->name)->setFocus();
}

void Form1::Connect() {
  connect(Command1, &QPushButton::clicked, this, [this] {
    logic_.Command1_Click();
    ShowHiddenKeyPath();
  });
  connect(Command5, &QPushButton::clicked, this, [this] {
    logic_.Command5_Click();
    ShowHiddenKeyPath();
  });
  connect(Command2, &QPushButton::clicked, this, [this] {
    logic_.Command2_Click(*CommonDialog1);
    ShowPathFields();
  });
  connect(Command3, &QPushButton::clicked, this, [this] {
    logic_.Command3_Click(*CommonDialog1);
    ShowPathFields();
  });
  connect(Command4, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
  connect(Command6, &QPushButton::clicked, this, &Form1::ShowAbout);
  connect(Option1, &QRadioButton::toggled, this, [this](bool checked) {
    logic_.State().Option1 = checked;
    KeepTabOnSelectedOption();
  });
  connect(Option2, &QRadioButton::toggled, this, [this](bool checked) { logic_.State().Option2 = checked; });
  connect(Check1, &QCheckBox::toggled, this, [this](bool checked) { logic_.State().Check1 = checked ? 1 : 0; });
}

void Form1::KeepTabOnSelectedOption() {
  Option1->setFocusPolicy(Option1->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  Option2->setFocusPolicy(Option2->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void Form1::ShowPathFields() {
  const MainWindowState& state = logic_.State();
  Text1->setText(FromPath(state.Text1));
  Text2->setText(FromPath(state.Text2));
  Text3->setText(FromPath(state.Text3));
}

void Form1::ShowHiddenKeyPath() { Text4->setText(FromPath(logic_.State().Text4)); }

void Form1::ShowAbout() {
  if (!form2_) form2_ = new Form2;
  form2_->show();
  form2_->raise();
  form2_->activateWindow();
}

void Form1::PointerChanged(PointerCode pointer) {
  const bool busy = pointer == PointerCode::Hourglass;
  if (busy == busyCursorShown_) return;
  busyCursorShown_ = busy;
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor); else QApplication::restoreOverrideCursor();
}

void Form1::StatusChanged(const std::string& status) {
  Label5->setText(QString::fromStdString(status));
}

}  // namespace zelk::qt
