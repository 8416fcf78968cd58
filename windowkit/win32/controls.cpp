#include "windowkit/win32/controls.h"

#include <algorithm>

namespace zelk::win32 {
namespace {

// Command identifiers start past IDOK and IDCANCEL, which IsDialogMessage sends for
// Enter and Escape.
constexpr int kFirstControlId = 100;

std::vector<HWND>& OpenWindows() {
  static std::vector<HWND> windows;
  return windows;
}

bool TakesFocus(const ControlSpec& table) {
  switch (table.kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::PictureBox:
      return table.tabIndex >= 0;
    case ControlKind::OptionButton:  // Tab reaches the pair on its selected button only
      return table.tabIndex >= 0 && table.checked;
    case ControlKind::TextField:
      return table.tabIndex >= 0 && table.enabled && table.visible;
    case ControlKind::Label:
    case ControlKind::Frame:
      return false;
  }
  return false;
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int TwipsToPixels(int twips, int dpi) { return twips * dpi / 1440; }

HFONT CreateDialogFont(int dpi) {
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfHeight = -MulDiv(8, dpi, 72);
  font.lfWidth = 0;
  return CreateFontIndirectW(&font);
}

ControlClass ClassOf(const ControlSpec& table) {
  constexpr DWORD child = WS_CHILD;
  switch (table.kind) {
    case ControlKind::Label:
      return {L"Static", child | SS_OWNERDRAW | SS_NOPREFIX, 0};  // drawn by DrawBoxLabel
    case ControlKind::Frame:
      return {L"Button", child | BS_GROUPBOX, 0};
    case ControlKind::TextField:
      return {L"Edit", child | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::PushButton:
      return {L"Button", child | BS_PUSHBUTTON, 0};
    case ControlKind::OptionButton:
      return {L"Button", child | BS_AUTORADIOBUTTON, 0};
    case ControlKind::CheckBox:
      return {L"Button", child | BS_AUTOCHECKBOX | BS_MULTILINE, 0};
    case ControlKind::PictureBox:
      return {L"Static", child | SS_OWNERDRAW, WS_EX_CLIENTEDGE};
  }
  return {L"Static", child, 0};
}

std::vector<BuiltControl> BuildControls(HWND window, const WindowSpec& table, HFONT font, int dpi) {
  std::vector<BuiltControl> built;
  for (std::size_t i = 0; i < table.controls.size(); ++i)
    built.push_back({&table.controls[i], nullptr, kFirstControlId + static_cast<int>(i)});

  // Creation order is the order IsDialogMessage walks with Tab, and groups run in it.
  std::vector<BuiltControl*> order;
  for (BuiltControl& control : built) order.push_back(&control);
  std::stable_sort(order.begin(), order.end(),
                   [](const BuiltControl* a, const BuiltControl* b) { return a->row->tabIndex < b->row->tabIndex; });

  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
  const ControlSpec* previous = nullptr;
  for (BuiltControl* control : order) {
    const ControlSpec& c = *control->row;
    ControlClass cls = ClassOf(c);
    DWORD style = cls.style;
    if (c.visible) style |= WS_VISIBLE;
    if (!c.enabled) style |= WS_DISABLED;
    if (TakesFocus(c)) style |= WS_TABSTOP;
    const bool continuesGroup = c.kind == ControlKind::OptionButton && previous != nullptr &&
                                previous->kind == ControlKind::OptionButton;
    if (!continuesGroup) style |= WS_GROUP;
    POINT origin{TwipsToPixels(c.left, dpi), TwipsToPixels(c.top, dpi)};
    if (c.container != nullptr) {
      RECT frame{};
      HWND container = ControlNamed(built, c.container);
      GetWindowRect(container, &frame);
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&frame), 2);
      origin.x += frame.left;
      origin.y += frame.top;
    }
    control->window = CreateWindowExW(
        cls.exStyle, cls.className, Widen(c.text).c_str(), style, origin.x, origin.y,
        TwipsToPixels(c.width, dpi), TwipsToPixels(c.height, dpi), window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(control->id)), instance, nullptr);
    SendMessageW(control->window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (c.checked) SendMessageW(control->window, BM_SETCHECK, BST_CHECKED, 0);
    previous = &c;
  }
  return built;
}

HWND ControlNamed(const std::vector<BuiltControl>& controls, std::string_view name) {
  for (const BuiltControl& control : controls)
    if (name == control.row->name) return control.window;
  return nullptr;
}

const BuiltControl* ControlWithId(const std::vector<BuiltControl>& controls, int id) {
  for (const BuiltControl& control : controls)
    if (control.id == id) return &control;
  return nullptr;
}

SIZE WindowSizeFor(int clientWidth, int clientHeight, DWORD style, DWORD exStyle) {
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

std::vector<BuiltControl> CreateFixedWindow(const FixedWindowKind& kind, const WindowSpec& table, HFONT font,
                                            int dpi, void* object) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(kind.iconId));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (!GetClassInfoExW(instance, kind.className, &windowClass)) {
    windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = kind.procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kind.className;
    RegisterClassExW(&windowClass);
  }
  const SIZE size = WindowSizeFor(TwipsToPixels(table.clientWidth, dpi), TwipsToPixels(table.clientHeight, dpi),
                                  kind.style, kind.exStyle);
  HWND window = CreateWindowExW(kind.exStyle, kind.className, Widen(table.title).c_str(), kind.style, CW_USEDEFAULT,
                                CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, instance, object);
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  return BuildControls(window, table, font, dpi);
}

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

TextLayout LayoutBoxText(HDC dc, std::wstring_view text, int width, int height) {
  TextLayout layout;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  layout.lineHeight = metrics.tmHeight > 0 ? static_cast<int>(metrics.tmHeight) : 1;
  const std::size_t n = text.size();
  if (n == 0) {
    layout.fits = true;
    return layout;
  }
  std::vector<int> extents(n);
  SIZE whole{};
  GetTextExtentExPointW(dc, text.data(), static_cast<int>(n), 0, nullptr, extents.data(), &whole);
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

void DrawBoxLabel(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  const int length = GetWindowTextLengthW(item.hwndItem);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(item.hwndItem, text.data(), length + 1)));

  // The window's own colours for statics, as an ordinary label gets them.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(item.hwndItem), WM_CTLCOLORSTATIC,
                                                     reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(item.hwndItem)));
  FillRect(dc, &item.rcItem, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
  auto font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const TextLayout layout =
      LayoutBoxText(dc, text, item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top);
  int top = item.rcItem.top;
  for (const TextLayout::Line& line : layout.lines) {
    ExtTextOutW(dc, item.rcItem.left, top, ETO_CLIPPED, &item.rcItem, text.c_str() + line.first,
                static_cast<UINT>(line.count), layout.advances.data() + line.first);
    top += layout.lineHeight;
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

void KeepFocusAcrossActivation(WPARAM activation, HWND window, HWND& focus) {
  if (LOWORD(activation) == WA_INACTIVE) {
    HWND current = GetFocus();
    if (current != nullptr && IsChild(window, current)) focus = current;
  } else if (focus != nullptr && IsWindow(focus) && IsWindowVisible(focus) && IsWindowEnabled(focus)) {
    SetFocus(focus);
  }
}

std::optional<LRESULT> HandleFixedWindowMessage(HWND window, UINT message, WPARAM wParam, HWND& focus) {
  switch (message) {
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_MAXIMIZE || (wParam & 0xFFF0) == SC_SIZE) return 0;
      return std::nullopt;
    case WM_ACTIVATE:
      KeepFocusAcrossActivation(wParam, window, focus);
      return 0;
    case WM_SETFOCUS:
      if (focus != nullptr) SetFocus(focus);
      return 0;
    default:
      return std::nullopt;
  }
}

void ClickFocusedButton(HWND window) {
  HWND focus = GetFocus();
  if (focus == nullptr || !IsChild(window, focus)) return;
  wchar_t className[16] = {};
  GetClassNameW(focus, className, 16);
  const LONG type = GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK;
  if (lstrcmpiW(className, L"Button") != 0 || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON)) return;
  SendMessageW(GetParent(focus), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
               reinterpret_cast<LPARAM>(focus));
}

void WindowOpened(HWND window) { OpenWindows().push_back(window); }

void WindowClosed(HWND window) {
  std::vector<HWND>& windows = OpenWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
  if (windows.empty()) PostQuitMessage(0);
}

void DispatchWithNavigation(MSG& message) {
  HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  const std::vector<HWND>& windows = OpenWindows();
  if (root != nullptr && std::find(windows.begin(), windows.end(), root) != windows.end() &&
      IsDialogMessageW(root, &message))
    return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int RunMessageLoop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchWithNavigation(message);
  return static_cast<int>(message.wParam);
}

}  // namespace zelk::win32
