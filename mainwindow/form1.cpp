/*
 * Builds the main window in Qt and ties it to the logic object that holds its state. Clicks on the
 * command and chooser buttons go to that logic, which changes the state record; the window then
 * copies paths from the record into its fields and does not read them back. The options and the
 * check box go the other way, writing their state into the record as they change. Pointer and
 * status changes arrive through observer calls. Controls must exist before the tab order, the
 * connections and the observer are set, because all of these use them.
 */
#include "form1.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dialog_style.h"
#include "form2.h"
#include "images.h"
#include "qt_common_dialog.h"
#include "wrapping_check_box.h"

namespace zelk {
namespace {

// Returns the widget it was given, so creation, naming and placing fit in one assignment. The
// position counts from the parent's corner: Label5 at 120, 240 lies inside Frame1, not at that
// point of the window.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(TwipsRect(left, top, width, height));
  return widget;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h) {
  auto* button = Place(new QPushButton(text, parent), name, l, t, w, h);
  // Enter clicks the focused button, though no button is the window's default.
  button->setAutoDefault(true);
  return button;
}

// The three path captions pad their words to the "Choisir" buttons with runs of spaces
// and dots, a few pixels wider than the box at the dialog font; a hair less room between
// the characters keeps every dot.
QLabel* PathCaption(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h) {
  QLabel* label = BoxLabel(parent, name, text, l, t, w, h);
  QFont font = label->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.15);
  label->setFont(font);
  // Only the words before the first colon are spoken: "Fichier sortie :      ......" becomes
  // "Fichier sortie", without the padding and dots.
  label->setAccessibleName(text.section(QLatin1Char(':'), 0, 0).trimmed());
  return label;
}

// A disabled field takes neither typing nor focus, so its text changes only when ShowPathFields
// copies a path in.
QLineEdit* PathField(QWidget* parent, const char* name, const QString& accessibleName, int l, int t, int w, int h) {
  auto* field = Place(new QLineEdit(parent), name, l, t, w, h);
  field->setEnabled(false);
  field->setAccessibleName(accessibleName);
  return field;
}

// For display only: the logic keeps the original path bytes, so how a name decodes here does not
// alter the file it works on.
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

// A null chooser is replaced by the Qt one, which takes this window as its argument.
// CustomizeWindowHint replaces the default title bar buttons with the ones listed, leaving out
// maximize, in keeping with the fixed size.
Form1::Form1(std::unique_ptr<CommonDialog> chooser, std::optional<std::string> stagingFolder)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      CommonDialog1(chooser ? std::move(chooser) : std::make_unique<QtCommonDialog>(this)),
      logic_(std::move(stagingFolder)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Zelk - V 2.0 - Bridé 128 bits (voir à propos)"));
  setWindowIcon(MainWindowIcon(devicePixelRatioF()));
  setFont(DialogFont());
  setFixedSize(Twips(7335), Twips(5850));
  BuildControls();
  SetTabOrder();
  Connect();
  // From here on StatusChanged may be called, and it writes to Label5, so the controls have to be
  // built by now.
  logic_.SetObserver(this);
  Command1->setFocus();
}

// The observer goes first, so the logic cannot call a window that is being torn down. An override
// cursor belongs to the whole application and would outlast this window if left in place. Form2 is
// created without a parent, so Qt does not delete it along with this window.
Form1::~Form1() {
  logic_.SetObserver(nullptr);
  if (busyCursorShown_) QApplication::restoreOverrideCursor();
  delete form2_;
}

void Form1::BuildControls() {
  Command6 = Button(this, "Command6", QStringLiteral("A propos..."), 120, 120, 3255, 495);
  Frame1 = Place(new QGroupBox(QStringLiteral("Statut"), this), "Frame1", 3480, 0, 3735, 615);
  Label5 = BoxLabel(Frame1, "Label5", QString::fromUtf8(logic_.State().Label5), 120, 240, 3495, 255);
  Text4 = Place(new QLineEdit(FromPath(logic_.State().Text4), this), "Text4", 3960, 240, 495, 285);
  Text4->setVisible(false);
  Label1 = PathCaption(this, "Label1", QStringLiteral("Fichier à crypter/décrypter :         ................."),
                 120, 720, 3135, 255);
  Command2 = Button(this, "Command2", QStringLiteral("Choisir"), 3720, 720, 1215, 255);
  Text1 = PathField(this, "Text1", QStringLiteral("Fichier à crypter/décrypter"), 120, 960, 7095, 285);
  Label2 = PathCaption(this, "Label2",
                 QStringLiteral("Fichier sortie :                               ................."),
                 120, 1440, 3135, 255);
  Text2 = PathField(this, "Text2", QStringLiteral("Fichier sortie"), 120, 1680, 7095, 285);
  Label3 = PathCaption(this, "Label3",
                 QStringLiteral("Fichier clé :                                  ................."),
                 120, 2160, 3135, 255);
  Command3 = Button(this, "Command3", QStringLiteral("Choisir"), 3720, 2160, 1215, 255);
  Text3 = PathField(this, "Text3", QStringLiteral("Fichier clé"), 120, 2400, 7095, 285);
  Label4 = BoxLabel(this, "Label4", QStringLiteral("Algorithme à utiliser :"), 120, 3000, 1935, 255);
  Option1 = Place(new QRadioButton(QStringLiteral("Somme octet par octet"), this), "Option1", 120, 3240, 2055, 255);
  Option2 = Place(new QRadioButton(QStringLiteral("Xor bit à bit (un peu plus rapide)"), this), "Option2",
                  2400, 3240, 2655, 255);
  // Radio buttons under one parent exclude each other. The checks are set before Connect, so they
  // start no handler and do not write back to the record.
  Option1->setChecked(logic_.State().Option1);
  Option2->setChecked(logic_.State().Option2);
  Check1 = Place(new WrappingCheckBox(
                     QStringLiteral("Copier le fichier clé sur le disque (cette option est utile si le fichier "
                                    "clé est sur un lecteur lent tel qu'un lecteur de disquette). La copie est "
                                    "supprimée en fin d'opération."),
                     this),
                 "Check1", 120, 3720, 7065, 495);
  Command1 = Button(this, "Command1", QStringLiteral("Crypter"), 120, 4320, 1455, 375);
  Command5 = Button(this, "Command5", QStringLiteral("Décrypter"), 1800, 4320, 1455, 375);
  Command4 = Button(this, "Command4", QStringLiteral("Quitter"), 5760, 4320, 1455, 375);
  Picture1 = Place(new QLabel(this), "Picture1", 120, 4800, 7095, 975);
  Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Picture1->setLineWidth(2);
  Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Picture1->setPixmap(BannerPixmap(devicePixelRatioF()));
  Picture1->setFocusPolicy(Qt::TabFocus);
  Picture1->setAccessibleName(QStringLiteral("Zelk - Varn's Encryption Tool - Bridé 128 bits"));
  // Needed once by hand, since the toggled handler that normally does it is not connected yet.
  KeepTabOnSelectedOption();
}

void Form1::SetTabOrder() {
  // Tab reaches the option pair once, on its selected button.
  QWidget* order[] = {Command1, Command2, Command3, Command4, Option1, Option2,
                      Command5, Command6, Check1,   Picture1};
  // Links neighbours in pairs, ten widgets giving nine calls; the i + 1 test stops before the last
  // one, which has no successor.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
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
  // The fields are refreshed whatever way the chooser closed; after a cancel this shows the
  // record's paths again.
  connect(Command2, &QPushButton::clicked, this, [this] {
    logic_.Command2_Click(*CommonDialog1);
    ShowPathFields();
  });
  connect(Command3, &QPushButton::clicked, this, [this] {
    logic_.Command3_Click(*CommonDialog1);
    ShowPathFields();
  });
  // Leaves the event loop at once, even while the About window is open.
  connect(Command4, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
  connect(Command6, &QPushButton::clicked, this, &Form1::ShowAbout);
  // Switching options toggles both buttons, so this handler runs on every switch and can update
  // the Tab stop for the pair. Qt has already settled both checked states when it runs.
  connect(Option1, &QRadioButton::toggled, this, [this](bool checked) {
    logic_.State().Option1 = checked;
    KeepTabOnSelectedOption();
  });
  connect(Option2, &QRadioButton::toggled, this, [this](bool checked) { logic_.State().Option2 = checked; });
  connect(Check1, &QCheckBox::toggled, this, [this](bool checked) { logic_.State().Check1 = checked ? 1 : 0; });
}

// StrongFocus accepts Tab and click, ClickFocus only the click. With Option2 selected, Tab skips
// Option1, yet the mouse can still focus it.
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

// The About window is made on first use and kept; later calls bring the same one to the front.
void Form1::ShowAbout() {
  if (!form2_) form2_ = new Form2;
  form2_->show();
  form2_->raise();
  form2_->activateWindow();
}

// Qt stacks override cursors, so each push needs exactly one pop. Hourglass, Hourglass, Default
// gives one push and one pop, because the repeated value returns early.
void Form1::PointerChanged(PointerCode pointer) {
  const bool busy = pointer == PointerCode::Hourglass;
  if (busy == busyCursorShown_) return;
  busyCursorShown_ = busy;
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor); else QApplication::restoreOverrideCursor();
}

void Form1::StatusChanged(const std::string& status) {
  // fromStdString reads UTF-8, which the accented status sentences need.
  Label5->setText(QString::fromStdString(status));
}

}  // namespace zelk
