#include "about/qt/form2.h"

#include <QLabel>
#include <QPushButton>

#include "windowkit/qt/dialog_font.h"
#include "about/form2_layout.h"
#include "resources/qt/images.h"
#include "windowkit/qt/controls.h"

namespace zelk::qt {

Form2::Form2() : QWidget(nullptr, FixedWindowFlags(Form2Layout())) {
  const WindowSpec& layout = Form2Layout();
  ApplyWindowSpec(this, layout);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(AboutWindowIcon(devicePixelRatioF()));
  setFont(DialogFont());
  for (const ControlSpec& control : layout.controls) BuildControl(control);

  Label1 = Built<QLabel>(this, "Label1");
  Label2 = Built<QLabel>(this, "Label2");
  Label3 = Built<QLabel>(this, "Label3");
  Label4 = Built<QLabel>(this, "Label4");
  Label5 = Built<QLabel>(this, "Label5");
  Label6 = Built<QLabel>(this, "Label6");
  Label7 = Built<QLabel>(this, "Label7");
  Label8 = Built<QLabel>(this, "Label8");
  Label9 = Built<QLabel>(this, "Label9");
  Command1 = Built<QPushButton>(this, "Command1");
  connect(Command1, &QPushButton::clicked, this, &QWidget::close);
}

void Form2::BuildControl(const ControlSpec& control) {
  switch (control.kind) {
    case ControlKind::Label: {
      QLabel* label = BoxLabel(this, control);
      label->setAccessibleName(label->text());
      return;
    }
    case ControlKind::PushButton: {
      auto* button = Placed(new QPushButton(TextOf(control), this), control);
      // Enter clicks the focused button, though it is not the window's default button.
      button->setAutoDefault(true);
      return;
    }
    default:
      qFatal("the About window has no control of the kind of %s", control.name);
  }
}

void Form2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Command1->setFocus();
}

}  // namespace zelk::qt
