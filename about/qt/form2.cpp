/*
 * Builds the About window from the layout table: the constructor applies the window spec, creates
 * the controls, then fetches them by name into the members. Clicking the button closes the window,
 * which also deletes it. On each show, focus goes to the control that FirstFocus picks from the
 * same table.
 */
#include "about/qt/form2.h"

#include <QLabel>
#include <QPushButton>

#include "about/form2_layout.h"
#include "resources/qt/images.h"
#include "windowkit/focus.h"
#include "windowkit/qt/accessibility.h"
#include "windowkit/qt/controls.h"
#include "windowkit/qt/dialog_font.h"
#include "windowkit/qt/fixed_window.h"

namespace zelk::qt {

Form2::Form2() : QWidget(nullptr, FixedWindowFlags(Form2Layout())) {
  const WindowSpec& layout = Form2Layout();
  ApplyWindowSpec(this, layout);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(AboutWindowIcon(devicePixelRatioF()));
  setFont(DialogFont());
  BuildControls(this, layout);

  // These lookups must follow BuildControls, which creates the widgets, and their names and types
  // must agree with the table's rows.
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
  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9})
    label->setAccessibleName(label->text());
  ExposeToAssistiveTechnology(this, layout);
  connect(Command1, &QPushButton::clicked, this, &QWidget::close);
}

void Form2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  BuiltControl(this, FirstFocus(Form2Layout()).name)->setFocus();
}

}  // namespace zelk::qt
