#include "windowkit/label_layout.h"

#include <algorithm>

namespace zelk {
namespace {

// Spaces in a run of several: padding between words and a row of dots.
std::vector<bool> PaddingSpaces(std::wstring_view text) {
  std::vector<bool> padding(text.size(), false);
  for (std::size_t i = 0; i < text.size(); ++i)
    padding[i] = text[i] == L' ' && ((i > 0 && text[i - 1] == L' ') || (i + 1 < text.size() && text[i + 1] == L' '));
  return padding;
}

// Fractions of a pixel left over from narrowing, which rounding along the line absorbs.
constexpr double kSlack = 0.01;

// Greedy wrap at spaces; a word wider than the box stays whole on its own line.
std::vector<TextLayout::Line> Wrap(std::wstring_view text, const std::vector<double>& advances, int width,
                                   bool& everyWordFits) {
  std::vector<TextLayout::Line> lines;
  everyWordFits = true;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (!lines.empty())
      while (i < n && text[i] == L' ') ++i;  // a break swallows its spaces
    if (i >= n) break;
    const std::size_t start = i;
    std::size_t end = start;  // past the last word on the line
    double x = 0, lineWidth = 0;
    std::size_t j = i;
    while (j < n) {
      std::size_t k = j;
      double word = 0;
      while (k < n && text[k] != L' ') word += advances[k++];
      if (end > start && x + word > width + kSlack) break;
      x += word;
      lineWidth = x;
      end = k;
      while (k < n && text[k] == L' ') x += advances[k++];
      j = k;
    }
    if (lineWidth > width + kSlack) everyWordFits = false;
    lines.push_back({static_cast<int>(start), static_cast<int>(end - start), 0});
    i = j;
  }
  return lines;
}

}  // namespace

TextLayout LayoutBoxText(std::wstring_view text, std::span<const int> extents, int lineHeight, int width,
                         int height) {
  TextLayout layout;
  layout.lineHeight = lineHeight > 0 ? lineHeight : 1;
  const std::size_t n = std::min(text.size(), extents.size());
  text = text.substr(0, n);
  if (n == 0) {
    layout.fits = true;
    return layout;
  }
  std::vector<double> natural(n);
  for (std::size_t i = 0; i < n; ++i) natural[i] = extents[i] - (i > 0 ? extents[i - 1] : 0);

  const std::vector<bool> padding = PaddingSpaces(text);
  const double paddingWidth = [&] {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += padding[i] ? natural[i] - 1 : 0;
    return sum;
  }();
  const int maxLines = std::max(1, height / layout.lineHeight);

  // From the least change to the most: as it is; padding narrowed by what the line is too
  // wide; then letters closer by a twentieth of a pixel at a time, at most half a pixel.
  constexpr int kTrackingSteps = 10;
  std::vector<double> advances;
  for (int step = -1; step <= kTrackingSteps; ++step) {
    const bool narrowPadding = step >= 0 && paddingWidth > 0;
    if (step == 0 && paddingWidth <= 0) continue;
    layout.tracking = step > 0 ? -0.05 * step : 0.0;
    advances = natural;
    const double excess = extents[n - 1] - width;
    if (narrowPadding && excess > 0) {
      const double share = std::min(1.0, excess / paddingWidth);
      for (std::size_t i = 0; i < n; ++i)
        if (padding[i]) advances[i] -= (natural[i] - 1) * share;
    }
    for (double& advance : advances) advance = std::max(1.0, advance + layout.tracking);
    bool everyWordFits = false;
    layout.lines = Wrap(text, advances, width, everyWordFits);
    layout.fits = everyWordFits && static_cast<int>(layout.lines.size()) <= maxLines;
    if (layout.fits) break;
  }

  // Whole pixels for drawing, rounded along each line so that no error adds up.
  layout.advances.assign(n, 0);
  for (TextLayout::Line& line : layout.lines) {
    double x = 0;
    int drawn = 0;
    for (int i = line.first; i < line.first + line.count; ++i) {
      x += advances[i];
      const int next = static_cast<int>(x + 0.5);
      layout.advances[i] = next - drawn;
      drawn = next;
    }
    line.width = drawn;
  }
  return layout;
}

}  // namespace zelk
