/*
 * Replaces what MSAA clients hear about a window and its controls with what the window's table
 * says. ExposeToAssistiveTechnology works out a Spoken for each control, and Speak stores it in a
 * record tied to that control by a subclass and a window property. When a client sends
 * WM_GETOBJECT, SpeakingProcedure wraps the control's standard object in a SpokenAccessible, which
 * answers from the shared record and passes the rest on. Describe changes the same record later,
 * so objects already handed out give the new text too. The window's hold on the record ends at
 * WM_NCDESTROY.
 */
#include "windowkit/win32/accessibility.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/win32/utf16.h"
#include "windowkit/accessibility.h"
#include "windowkit/win32/accessible_object.h"
#include "windowkit/win32/accessible_option_group.h"

namespace zelk::win32 {
namespace {

// Spelled out: mingw-w64's static uuid library gives some of these wrong.
constexpr GUID kCLSID_AccPropServices{0xB5F8350B, 0x0548, 0x48B1, {0xA6, 0xEE, 0x88, 0xBD, 0x00, 0xB4, 0xA5, 0xE7}};
constexpr GUID kIID_IAccPropServices{0x6E26E776, 0x04F0, 0x495D, {0x80, 0xE4, 0x33, 0x30, 0x35, 0x2E, 0x31, 0x69}};
constexpr GUID kLiveSetting{0xC12BCD8E, 0x2A8E, 0x4950, {0x8A, 0xE7, 0x36, 0x25, 0x11, 0x1D, 0x58, 0xEB}};
constexpr LONG kPolite = 1;
constexpr DWORD kLiveRegionChanged = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED
constexpr UINT_PTR kSubclassId = 0x5A4C;
// Where a control keeps what it says, for SpokenOf to find (mingw has no GetWindowSubclass).
constexpr wchar_t kSpokenProperty[] = L"ZelkSpoken";

// What one control says instead of what its window class would. Shared by the control and
// the objects handed out for it, so that a description set later reaches them all.
struct Spoken {
  std::wstring name;         // empty: its own
  LONG role = 0;             // 0: its own
  std::wstring description;  // empty: its own
  std::shared_ptr<const OptionGroupWindows> group;  // an option button's group: its parent
};

using SharedSpoken = std::shared_ptr<Spoken>;

// The control's standard accessible object, with the name and role it says of itself
// replaced; everything else, children and events included, stays the standard object's.
class SpokenAccessible final : public IAccessible {
 public:
  // Takes over the caller's reference to standard: there is no AddRef here, and the destructor
  // gives it back.
  SpokenAccessible(IAccessible* standard, std::shared_ptr<const Spoken> spoken)
      : standard_(standard), spoken_(std::move(spoken)) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // These three must lead to this wrapper. Passed on, a request for IAccessible would give the
    // client the standard object, with the name and role that were to be replaced.
    if (IsEqualGUID(riid, kIID_IUnknown) || IsEqualGUID(riid, kIID_IDispatch) || IsEqualGUID(riid, kIID_IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return standard_->QueryInterface(riid, object);  // IEnumVARIANT, IOleWindow: the standard object's
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local, as references_ is gone once the object has deleted itself.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(riid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
    return standard_->Invoke(id, riid, locale, flags, params, result, exception, argument);
  }

  // IAccessible: the name, role, description and parent, then the standard object's answers.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // Only the object itself is renamed: a child id, or a record with no name, gets the standard
    // object's answer. Role and description follow the same pattern, with 0 and empty text as
    // their "not set".
    if (!IsSelf(child) || spoken_->name.empty()) return standard_->get_accName(child, name);
    return Say(spoken_->name, name);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child) || spoken_->role == 0) return standard_->get_accRole(child, role);
    if (role == nullptr) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = spoken_->role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    if (!IsSelf(child) || spoken_->description.empty()) return standard_->get_accDescription(child, text);
    return Say(spoken_->description, text);
  }
  // A button of an option group names the grouping object as its parent. That object is made anew
  // at each call, and its one reference passes to the client, so nothing here keeps or frees it.
  // Without a group the standard parent stands.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!spoken_->group) return standard_->get_accParent(parent);
    if (parent == nullptr) return E_POINTER;
    *parent = NewOptionGroupAccessible(*spoken_->group);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return standard_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  // Private, so that the object can only end through Release and never on the stack.
  ~SpokenAccessible() { standard_->Release(); }

  // The first reference belongs to whoever made the object; SpeakingProcedure drops it once the
  // answer is packed.
  LONG references_ = 1;
  IAccessible* standard_;  // owned
  std::shared_ptr<const Spoken> spoken_;
};

// Subclass procedure of each control that has a record. The data is the heap-held SharedSpoken
// from SpokenOf, which belongs to the window until WM_NCDESTROY.
LRESULT CALLBACK SpeakingProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR data) {
  auto* spoken = reinterpret_cast<SharedSpoken*>(data);
  // OBJID_CLIENT is 0xFFFFFFFC, which is -4 as a LONG. The cast keeps the low 32 bits of lParam,
  // so the two match on 64-bit Windows whether the value was sign-extended or not.
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    IAccessible* standard = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(control, OBJID_CLIENT, kIID_IAccessible,
                                            reinterpret_cast<void**>(&standard)))) {
      // The wrapper copies the shared pointer, so a client that still holds it after the control
      // is destroyed reads a live record.
      auto* answer = new SpokenAccessible(standard, *spoken);
      const LRESULT result = LresultFromObject(kIID_IAccessible, wParam, answer);
      // LresultFromObject takes what references it needs. Dropping ours leaves the object to the
      // client, or deletes it at once if the packing failed.
      answer->Release();
      return result;
    }
  } else if (message == WM_NCDESTROY) {
    // Windows asks for a window's properties to be removed before it is gone.
    RemovePropW(control, kSpokenProperty);
    // The subclass comes off before the record is deleted, so no later message can arrive here
    // with a dangling data pointer. The message itself still goes on below.
    RemoveWindowSubclass(control, &SpeakingProcedure, kSubclassId);
    delete spoken;
  }
  // Also reached by WM_GETOBJECT when no standard object could be made: the control then answers
  // as its class does.
  return DefSubclassProc(control, message, wParam, lParam);
}

// What the control says, of ours from now on.
Spoken* SpokenOf(HWND control) {
  // A control has one record at most: a later call finds it through the property, so Speak and
  // Describe work on the same one.
  if (auto* spoken = static_cast<SharedSpoken*>(GetPropW(control, kSpokenProperty))) return spoken->get();
  auto* spoken = new SharedSpoken(std::make_shared<Spoken>());
  // Both steps must succeed: the subclass answers clients and later frees the record, and the
  // property lets the next call find it. If either fails, the subclass is removed first and only
  // then the record deleted, and the caller gets null.
  if (SetWindowSubclass(control, &SpeakingProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(spoken)) &&
      SetPropW(control, kSpokenProperty, spoken))
    return spoken->get();
  RemoveWindowSubclass(control, &SpeakingProcedure, kSubclassId);
  delete spoken;
  return nullptr;
}

// Overwrites the whole record in place, a description set earlier included, instead of swapping
// the shared pointer, so that objects already handed out see the change. A null control, one
// hidden for good, is passed over.
void Speak(HWND control, Spoken spoken) {
  if (Spoken* own = control != nullptr ? SpokenOf(control) : nullptr) *own = std::move(spoken);
}

// A polite live region: what is written to it is said once the screen reader is free.
void MarkLive(HWND control) {
  IAccPropServices* services = nullptr;
  if (FAILED(CoCreateInstance(kCLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, kIID_IAccPropServices,
                              reinterpret_cast<void**>(&services))))
    return;  // no annotation service (wine has none): the event alone is sent
  VARIANT polite;
  VariantInit(&polite);
  polite.vt = VT_I4;
  polite.lVal = kPolite;
  // The annotation is set on the client object itself, the same object id that AnnounceStatus
  // raises its event for.
  services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSetting, polite);
  services->Release();
}

}  // namespace

void ExposeToAssistiveTechnology(HWND window, const std::vector<BuiltControl>& controls, const WindowSpec& table) {
  // The window itself gets a record too, so a dialog is announced by its title and role. Any other
  // window keeps its standard object.
  if (table.role == WindowRole::Dialog) {
    Spoken dialog;
    dialog.name = Widen(table.title);
    dialog.role = ROLE_SYSTEM_DIALOG;
    Speak(window, std::move(dialog));
  }
  const std::vector<OptionGroup> groups = OptionGroups(table);
  std::vector<std::shared_ptr<OptionGroupWindows>> groupWindows;
  for (const OptionGroup& group : groups) {
    // One description per group, shared by the records of all its buttons. The loops keep
    // groupWindows in the order of groups and the members in the order of the group, which the
    // lookups below depend on.
    auto windows = std::make_shared<OptionGroupWindows>(OptionGroupWindows{Widen(group.name), window, {}});
    for (const ControlSpec* member : group.members) windows->members.push_back(ControlNamed(controls, member->name));
    groupWindows.push_back(std::move(windows));
  }
  for (const BuiltControl& control : controls) {
    Spoken spoken;
    spoken.name = Widen(AccessibleName(table, *control.row));
    if (IsStatusBar(table, control.row->name)) spoken.role = ROLE_SYSTEM_STATUSBAR;
    if (const OptionGroup* group = GroupOf(groups, control.row->name)) {
      // The group found lies inside the groups vector, so its distance from the start is its
      // index: for the second group the subtraction gives 1, and groupWindows[1] is its
      // counterpart.
      const auto index = static_cast<std::size_t>(group - groups.data());
      spoken.group = groupWindows[index];
      // MSAA has no place in a set: the description says it, as a screen reader would.
      const auto place = static_cast<std::size_t>(std::ranges::find(group->members, control.row) - group->members.begin());
      // The search above compares row addresses, so the groups and the built controls must come
      // from the same table. The place counts from 0: for the second of three buttons,
      // PlaceInGroup gets 1 and 3.
      spoken.description = Widen(PlaceInGroup(place, group->members.size()));
    }
    // A control with nothing to replace is not subclassed. The description needs no test of its
    // own, as it is set only together with a group.
    if (!spoken.name.empty() || spoken.role != 0 || spoken.group) Speak(control.window, std::move(spoken));
    if (IsLiveStatus(table, control.row->name)) MarkLive(control.window);
  }
}

// One field may describe several controls, and the text is worked out for each of them. A control
// without a window comes back as null from ControlNamed, which Describe ignores.
void DescribeByField(const std::vector<BuiltControl>& controls, const WindowSpec& table, std::string_view field,
                     const std::string& text) {
  for (const ControlSpec* control : DescribedBy(table, field))
    Describe(ControlNamed(controls, control->name), Widen(AccessibleDescription(table, *control, text)));
}

// Works for a window outside the table as well, since SpokenOf makes a record on first use. An
// unchanged description raises no event, so repeated calls stay silent. The text is stored before
// the event, because a client may ask for it as soon as it is told.
void Describe(HWND window, std::wstring description) {
  Spoken* spoken = window != nullptr ? SpokenOf(window) : nullptr;
  if (spoken == nullptr || spoken->description == description) return;
  spoken->description = std::move(description);
  NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

// Unlike Describe, this compares nothing. Call it after the text is in the window, as clients may
// read it on the event.
void AnnounceStatus(HWND statusLine) {
  NotifyWinEvent(kLiveRegionChanged, statusLine, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace zelk::win32
