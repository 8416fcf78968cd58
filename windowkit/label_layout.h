#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace zelk {

// Labels keep their boxes whatever their texts: the text wraps at word boundaries within
// the width, and lines past the height are cut off. Boxes drawn for a narrower dialog font
// than the desktop's would lose words, so where a label's words do not all fit, the padding
// (a run of spaces before a row of dots, in the path captions) is narrowed first, then the
// letters are set a little closer, within a limit.
struct TextLayout {
  struct Line {
    int first = 0;  // index of its first character in the text
    int count = 0;  // characters drawn, trailing spaces left out
    int width = 0;  // pixels
  };
  std::vector<Line> lines;
  std::vector<int> advances;  // pixels from each character to the next, as drawn
  int lineHeight = 0;
  bool fits = false;          // every word inside the box
  double tracking = 0;        // pixels taken off each letter's advance (0 or negative)
};

// Lays text out in a box of width x height pixels. extents[i] is the width of the text's
// first i + 1 characters in the font it is drawn with, lineHeight the height of one line.
TextLayout LayoutBoxText(std::wstring_view text, std::span<const int> extents, int lineHeight, int width,
                         int height);

}  // namespace zelk
