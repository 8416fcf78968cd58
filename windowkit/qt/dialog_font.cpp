/*
 * Picks the font for the windows and measures whether their texts fit. BoxedTexts collects the
 * captions with their pixel boxes, ChooseDialogFont tries sizes on them through Fits, and
 * SetDialogFont stores a choice for DialogFont to return. Choosing stores nothing by itself, and
 * DialogFont measures nothing when no font is set. The style and the font database are consulted,
 * so the QApplication must exist first.
 */
#include "windowkit/qt/dialog_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>
#include <optional>

#include "windowkit/qt/wrapping_check_box.h"
#include "windowkit/twips.h"

namespace zelk::qt {
namespace {

// Empty until SetDialogFont is called; being local, it is made on first use and not at program
// start.
std::optional<QFont>& ChosenFont() {
  static std::optional<QFont> font;
  return font;
}

std::optional<QFont> MetricCompatibleFont() {
  for (const char* family : {"Liberation Sans", "Arimo", "Arial"}) {
    // QFont silently substitutes another face for a missing family, so presence is checked first.
    if (!QFontDatabase::hasFamily(QString::fromLatin1(family))) continue;
    QFont font(QString::fromLatin1(family));
    font.setPointSize(8);
    return font;
  }
  return std::nullopt;
}

QFont DesktopFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

int Metric(QStyle::PixelMetric metric) { return QApplication::style()->pixelMetric(metric); }

// A word-wrapped label's height for the width, as QLabel measures it.
bool WrappedFits(const QFontMetrics& metrics, const QString& text, QSize box) {
  // The height is practically unlimited, so the result shows how much the wrapped text needs:
  // three lines of 15 pixels need 45 and fail in a box of 40. A single word too long to wrap shows
  // up as excess width.
  const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 100000),
                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  return needed.width() <= box.width() && needed.height() <= box.height();
}

bool LineFits(const QFontMetrics& metrics, const QString& text, QSize box, int extraWidth) {
  return metrics.horizontalAdvance(text) + extraWidth <= box.width() && metrics.height() <= box.height();
}

}  // namespace

BoxedText BoxedTextIn(const ControlSpec& control, const char* text) {
  return {control.kind, QString::fromUtf8(text), QSize(TwipsToPixels(control.width), TwipsToPixels(control.height))};
}

std::vector<BoxedText> BoxedTexts(const WindowSpec& window) {
  std::vector<BoxedText> texts;
  for (const ControlSpec& control : window.controls) {
    // Hidden controls and empty captions put no limit on the font.
    if (!control.visible || *control.text == '\0') continue;
    if (control.kind == ControlKind::TextField || control.kind == ControlKind::PictureBox) continue;
    texts.push_back(BoxedTextIn(control, control.text));
  }
  return texts;
}

bool Fits(const BoxedText& text, const QFont& font) {
  const QFontMetrics metrics(font);
  switch (text.kind) {
    case ControlKind::Label:
      return WrappedFits(metrics, text.text, text.box);
    case ControlKind::CheckBox:  // its caption wraps beside the indicator
      // Only the width shrinks: a box 120 wide with an indent of 20 leaves 100 for the caption.
      return WrappedFits(metrics, text.text,
                         text.box - QSize(WrappingCheckBox::CaptionIndent(QApplication::style()), 0));
    case ControlKind::OptionButton:
      return LineFits(metrics, text.text, text.box,
                      Metric(QStyle::PM_ExclusiveIndicatorWidth) + Metric(QStyle::PM_RadioButtonLabelSpacing));
    case ControlKind::PushButton:
      return LineFits(metrics, text.text, text.box, 2 * Metric(QStyle::PM_ButtonMargin));
    case ControlKind::Frame:  // the caption sits in the top border, clear of the corners
      // Only the width is tested; with a frame width of 2, the caption must leave 8 pixels free.
      return metrics.horizontalAdvance(text.text) + 4 * Metric(QStyle::PM_DefaultFrameWidth) <= text.box.width();
    case ControlKind::TextField:
    case ControlKind::PictureBox:
      return true;
  }
  return true;
}

QFont ChooseDialogFont(std::span<const BoxedText> texts) {
  // A metric-compatible face is returned without measuring the texts.
  if (std::optional<QFont> compatible = MetricCompatibleFont()) return *compatible;
  QFont font = DesktopFont();
  // A font given in points has no pixel size of its own, so QFontInfo supplies the resolved one.
  const int desktopSize = QFontInfo(font).pixelSize();
  // Going downwards makes the first fit the largest: from 15 it tries 15, 14 and so on to 2. If
  // none fits, the font keeps the last size tried; with no texts, the first size is accepted.
  for (int size = desktopSize; size > 1; --size) {
    font.setPixelSize(size);
    const bool allFit = std::all_of(texts.begin(), texts.end(), [&](const BoxedText& t) { return Fits(t, font); });
    if (allFit) return font;
  }
  return font;
}

void SetDialogFont(const QFont& font) { ChosenFont() = font; }

QFont DialogFont() {
  if (ChosenFont()) return *ChosenFont();
  return MetricCompatibleFont().value_or(DesktopFont());
}

}  // namespace zelk::qt
