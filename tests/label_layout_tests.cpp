// The box-label rule on its own, with made-up character widths: where lines break, what
// each line starts with, and how the padding and the letters give way in a narrow box.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "windowkit/label_layout.h"

namespace zelk {
namespace {

// Extents of a text whose every character is `advance` pixels wide.
std::vector<int> Extents(std::wstring_view text, int advance = 5) {
  std::vector<int> extents(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) extents[i] = static_cast<int>(i + 1) * advance;
  return extents;
}

std::vector<std::wstring> Lines(std::wstring_view text, const TextLayout& layout) {
  std::vector<std::wstring> lines;
  for (const TextLayout::Line& line : layout.lines) lines.emplace_back(text.substr(line.first, line.count));
  return lines;
}

// Each line's width as drawn: the sum of its characters' advances.
int DrawnWidth(const TextLayout& layout, const TextLayout::Line& line) {
  return std::accumulate(layout.advances.begin() + line.first, layout.advances.begin() + line.first + line.count, 0);
}

TEST(LabelLayoutTest, LinesStartAtAWordNotAtTheSpacesTheyBrokeAt) {
  struct { std::wstring text; int width; std::vector<std::wstring> lines; } cases[] = {
      {L"un deux trois quatre", 40, {L"un deux", L"trois", L"quatre"}},
      {L"un    deux trois", 40, {L"un", L"deux", L"trois"}},       // a run of spaces at a break goes whole
      {L"Fichier clé : ......", 70, {L"Fichier clé :", L"......"}},
      {L"  retrait", 100, {L"  retrait"}},                            // the first line keeps its own spaces
  };
  for (const auto& c : cases) {
    const TextLayout layout = LayoutBoxText(c.text, Extents(c.text), 10, c.width, 100);
    EXPECT_EQ(Lines(c.text, layout), c.lines) << std::string(c.text.begin(), c.text.end());
    for (const TextLayout::Line& line : layout.lines) {
      EXPECT_EQ(line.width, DrawnWidth(layout, line));
      EXPECT_LE(line.width, c.width);
    }
  }
}

TEST(LabelLayoutTest, WordsPastTheHeightAreLostAndSaidSo) {
  const std::wstring text = L"un deux trois quatre";
  EXPECT_TRUE(LayoutBoxText(text, Extents(text), 10, 40, 30).fits);
  EXPECT_FALSE(LayoutBoxText(text, Extents(text), 10, 40, 29).fits);  // three lines of 10 need 30
  const std::wstring word = L"anticonstitutionnellement";
  const TextLayout tooWide = LayoutBoxText(word, Extents(word), 10, 60, 100);
  EXPECT_FALSE(tooWide.fits);
  EXPECT_EQ(Lines(word, tooWide), std::vector<std::wstring>{word});  // never broken inside a word
}

// A caption of words, padding and dots a little too wide for its box: the padding gives
// the room first and the words and dots keep their widths; too wide for that, the letters
// come closer, by half a pixel at most; beyond that it does not fit.
TEST(LabelLayoutTest, PaddingNarrowsBeforeTheLettersDo) {
  const std::wstring caption = L"Fichier :          .....";  // 9 + 10 spaces + 5 dots, 5 px each
  const std::vector<int> extents = Extents(caption);
  const int natural = extents.back();
  struct { int width; bool fits; bool letters; } cases[] = {
      {natural, true, false}, {natural - 20, true, false}, {natural - 40, true, false},
      {natural - 45, true, true}, {natural - 100, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const TextLayout layout = LayoutBoxText(caption, extents, 10, c.width, 10);
    EXPECT_EQ(layout.fits, c.fits);
    EXPECT_EQ(layout.tracking < 0, c.letters);
    EXPECT_GE(layout.tracking, -0.5);
    if (!c.fits) continue;
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].width, DrawnWidth(layout, layout.lines[0]));
    EXPECT_LE(layout.lines[0].width, c.width);
    if (!c.letters) {
      for (std::size_t i : {0u, 8u, 19u, 23u}) EXPECT_EQ(layout.advances[i], 5) << "character " << i;
    }
  }
}

}  // namespace
}  // namespace zelk
