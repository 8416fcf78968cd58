/*
 * Puts a fixed-size window in front of logic_, translating both ways between the two. Window
 * messages reach Handle, which passes clicks and toggles to logic_ by control name; logic_ answers
 * through the view calls, such as FieldChanged, which reads its state and updates the matching
 * control. The font, banner and controls_ made in the constructor serve the window as long as it
 * lives. WM_NCDESTROY clears window_, which tells the destructor that the window is already gone.
 */
#include "mainwindow/win32/form1.h"

#include <objidl.h>
#include <olectl.h>

#include <cstring>

#include "engine/win32/utf16.h"
#include "mainwindow/form1_layout.h"
#include "mainwindow/win32/common_dialog.h"
#include "about/win32/form2.h"
#include "resources/zelk_resource_ids.h"
#include "windowkit/accessibility.h"
#include "windowkit/focus.h"
#include "windowkit/win32/accessibility.h"
#include "windowkit/win32/box_label.h"
#include "windowkit/win32/dialog_font.h"
#include "windowkit/win32/message_loop.h"
#include "windowkit/win32/picture_box.h"

namespace zelk::win32 {
namespace {

constexpr wchar_t kClassName[] = L"ZelkForm1";
// A thin fixed frame: window menu, minimise and close; the maximise button is shown
// disabled, and nothing resizes the window.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;

// Decodes a GIF kept as RCDATA in the program file.
HBITMAP LoadGif(HINSTANCE instance, int id) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return nullptr;
  const DWORD size = SizeofResource(instance, found);
  const void* bytes = LockResource(LoadResource(instance, found));
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (bytes == nullptr || copy == nullptr) return nullptr;
  std::memcpy(GlobalLock(copy), bytes, size);
  GlobalUnlock(copy);
  IStream* stream = nullptr;
  // TRUE gives the memory block to the stream, whose release frees it; only when no stream was
  // made must it be freed by hand.
  if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
    GlobalFree(copy);
    return nullptr;
  }
  // Stays null when decoding or copying fails; DrawBanner then paints the background alone.
  HBITMAP bitmap = nullptr;
  IPicture* picture = nullptr;
  if (SUCCEEDED(OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                               reinterpret_cast<void**>(&picture)))) {
    OLE_HANDLE handle = 0;
    // The picture owns its bitmap; keep a copy of our own.
    if (SUCCEEDED(picture->get_Handle(&handle)))
      bitmap = static_cast<HBITMAP>(CopyImage(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)),
                                              IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    picture->Release();
  }
  stream->Release();
  return bitmap;
}


}  // namespace

Form1::Form1(std::unique_ptr<CommonDialog> chooser, std::optional<std::string> stagingFolder)
    : logic_(std::move(stagingFolder)), CommonDialog1_(std::move(chooser)) {
  dpi_ = win32::ScreenDpi();
  font_ = win32::CreateDialogFont(dpi_);
  banner_ = LoadGif(GetModuleHandleW(nullptr), ZELK_BANNER_GIF);
  const win32::FixedWindowKind kind{kClassName, &win32::WindowProcedure<Form1>, kStyle, kExStyle, ZELK_ICON_MAIN};
  controls_ = win32::CreateFixedWindow(kind, Form1Layout(), font_, dpi_, this);
  win32::ExposeToAssistiveTechnology(window_, controls_, Form1Layout());
  focus_ = Control(FirstFocus(Form1Layout()).name);
  // Made only now because it needs the window as its owner; a chooser passed in is used as it
  // came.
  if (!CommonDialog1_) CommonDialog1_ = std::make_unique<Win32CommonDialog>(window_);
  logic_.SetCommonDialog(CommonDialog1_.get());
  logic_.SetView(this);
  win32::WindowOpened(window_);
}

Form1::~Form1() {
  // Detached first, so that logic_ cannot call back into a form being taken down.
  logic_.SetView(nullptr);
  // This sends WM_NCDESTROY through Handle while the members still exist. The font goes
  // afterwards, when no control uses it any more.
  if (window_ != nullptr) DestroyWindow(window_);
  DeleteObject(font_);
  if (banner_ != nullptr) DeleteObject(banner_);
}

void Form1::Show(int showCommand) {
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
  SetFocus(focus_);
}

LRESULT Form1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto result = win32::HandleFixedWindowMessage(window_, message, wParam, focus_)) return *result;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Tested before the notification code: Enter arrives with a high word of 0, which equals
      // BN_CLICKED, and would otherwise be forwarded as a click on a control numbered IDOK.
      if (id == IDOK) {  // Enter: the focused button, there is no default one
        win32::ClickFocusedButton(window_);
      } else if (HIWORD(wParam) == BN_CLICKED) {
        win32::ForwardClick(controls_, id, [this](const char* name) { logic_.Click(name); },
                            [this](const char* name, bool checked) { logic_.Toggled(name, checked); });
      }
      return 0;  // IDCANCEL, Escape, does nothing
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const win32::BuiltControl* control = win32::ControlWithId(controls_, static_cast<int>(item.CtlID));
      if (control == nullptr) break;
      if (control->row->kind != ControlKind::PictureBox) {
        win32::DrawBoxLabel(item);
      } else {
        DrawBanner(item);
        // Drawn after the banner, which would otherwise paint over the mark.
        if (DrawsOwnFocusMark(*control->row)) win32::DrawFocusMark(item);
      }
      return TRUE;
    }
    case WM_SETCURSOR:
      if (busy_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        // TRUE ends the handling here; DefWindowProcW could put the ordinary pointer back at the
        // next mouse move.
        return TRUE;
      }
      break;
    case WM_NCDESTROY: {
      HWND window = window_;
      // The default handling comes first, while the handle is still valid. Clearing the user data
      // then cuts the window's link to this object, and the local copy keeps the handle for
      // WindowClosed once window_ is null.
      DefWindowProcW(window, message, wParam, lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      controls_.clear();
      win32::WindowClosed(window);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Form1::EndProgram() { PostQuitMessage(0); }  // the About window ends with the program

void Form1::ShowAboutWindow() { Form2::Show(); }

void Form1::Refocus(std::string_view control) {
  focus_ = Control(control);
  SetActiveWindow(window_);
  SetFocus(focus_);
}

// The call names only the field and the value is read from logic_.State(), so the state must be
// updated before this is called.
void Form1::FieldChanged(Field field) {
  if (field != Field::Pointer) {
    HWND control = Control(ControlName(field));
    if (control == nullptr) return;  // Text4, hidden for good: the record alone holds it
    SetWindowTextW(control, Widen(FieldText(logic_.State(), field)).c_str());
    win32::DescribeByField(controls_, Form1Layout(), ControlName(field), FieldText(logic_.State(), field));
    // Announced last, once the control holds the new text and description.
    if (IsLiveStatus(Form1Layout(), ControlName(field))) win32::AnnounceStatus(control);
    return;
  }
  // busy_ keeps the choice for later WM_SETCURSOR messages, while SetCursor below shows it at
  // once.
  busy_ = logic_.State().pointer == PointerCode::Hourglass;
  // No message is handled during a run, so the pointer set here stays until its end.
  SetCursor(LoadCursorW(nullptr, busy_ ? IDC_WAIT : IDC_ARROW));
}

// Clicks and keys that piled up during the run would otherwise act on the form as soon as it ends.
void Form1::CommandEnded() { win32::DiscardQueuedInput(); }

void Form1::DrawBanner(const DRAWITEMSTRUCT& item) const {
  // Covers whatever the image leaves free, and the whole area when there is no banner.
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (banner_ == nullptr) return;
  BITMAP image{};
  GetObjectW(banner_, sizeof image, &image);
  HDC source = CreateCompatibleDC(item.hDC);
  HGDIOBJ old = SelectObject(source, banner_);
  // At the top-left corner, at its own size on a 96-dpi screen and grown with the
  // screen's density elsewhere, as the whole window is.
  const int width = MulDiv(image.bmWidth, dpi_, USER_DEFAULT_SCREEN_DPI);
  // At 144 dpi, a side of 200 pixels becomes 200 * 144 / 96 = 300; at 96 dpi it stays 200 and is
  // copied without stretching.
  const int height = MulDiv(image.bmHeight, dpi_, USER_DEFAULT_SCREEN_DPI);
  if (width == image.bmWidth) {
    BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, source, 0, 0, SRCCOPY);
  } else {
    SetStretchBltMode(item.hDC, HALFTONE);
    // HALFTONE needs the brush origin set again after the mode is chosen, or its brush pattern may
    // be misaligned.
    SetBrushOrgEx(item.hDC, 0, 0, nullptr);
    StretchBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, source, 0, 0, image.bmWidth,
               image.bmHeight, SRCCOPY);
  }
  // The banner must leave the device context before that is deleted, as banner_ is kept for the
  // next drawing.
  SelectObject(source, old);
  DeleteDC(source);
}

}  // namespace zelk::win32
