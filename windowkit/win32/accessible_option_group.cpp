/*
 * Gives a group of option buttons, which has no window, an MSAA object of its own: named after the
 * group, with the buttons as children and their window as parent. Each button's accessible object
 * points up to such an object, and get_accChild leads back down. The object holds its own copy of
 * the name and handles, but asks Windows afresh for positions, focus and child objects at each
 * call. It stores no check state and changes nothing in the buttons.
 */
#include "windowkit/win32/accessible_option_group.h"

#include "windowkit/win32/accessible_object.h"

namespace zelk::win32 {
namespace {

// The standard object of a control or window, as the IDispatch MSAA hands out.
IDispatch* ClientObject(HWND window) {
  // Windows asks the control itself through WM_GETOBJECT, so a button with a subclass in
  // accessibility.cpp answers with its replaced name and description. The reference obtained
  // passes to the caller; failure gives null.
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIID_IAccessible,
                                        reinterpret_cast<void**>(&object))))
    return nullptr;
  return object;
}

// Moves the object's reference into the result, for the client to release. For null the result is
// left untouched, so callers run VariantInit on it first.
HRESULT Dispatch(IDispatch* object, VARIANT* result) {
  if (object == nullptr) return S_FALSE;
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
  return S_OK;
}

class OptionGroupAccessible final : public IAccessible {
 public:
  explicit OptionGroupAccessible(OptionGroupWindows group) : group_(std::move(group)) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // No enumerator is offered (IEnumVARIANT is refused), so clients reach the buttons through
    // get_accChildCount and get_accChild.
    if (!IsEqualGUID(riid, kIID_IUnknown) && !IsEqualGUID(riid, kIID_IDispatch) && !IsEqualGUID(riid, kIID_IAccessible))
      return E_NOINTERFACE;
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: no type information; clients call IAccessible.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible. The buttons are whole objects of their own, so the one child id is self.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = ClientObject(group_.window);
    return *parent != nullptr ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    *count = static_cast<long>(group_.members.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Child ids count from 1, since 0 is CHILDID_SELF. With three buttons 1 to 3 are accepted, and
    // 3 gives members[2].
    if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > static_cast<long>(group_.members.size()))
      return E_INVALIDARG;
    *object = ClientObject(group_.members[static_cast<std::size_t>(child.lVal - 1)]);
    return *object != nullptr ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    if (!IsSelf(child)) return E_INVALIDARG;
    return Say(group_.name, name);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    if (!IsSelf(child)) return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_GROUPING;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    if (!IsSelf(child)) return E_INVALIDARG;
    state->vt = VT_I4;
    state->lVal = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override { return None(value); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override { return None(text); }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return None(help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (topic != nullptr) *topic = 0;
    return None(file);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override { return None(shortcut); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* action) override { return None(action); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    if (child == nullptr) return E_POINTER;
    VariantInit(child);
    // GetFocus knows only the calling thread's focus, so a button is found when the call runs on
    // the thread that owns it.
    for (HWND member : group_.members)
      if (member == GetFocus()) return Dispatch(ClientObject(member), child);
    return S_FALSE;
  }
  // An empty result with S_FALSE says that nothing is selected; which button is checked is told by
  // the button's own state.
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    if (children == nullptr) return E_POINTER;
    VariantInit(children);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    if (!IsSelf(child)) return E_INVALIDARG;
    // MSAA wants a corner and a size, not two corners: a box from 40,60 to 160,105 is reported as
    // 40, 60, 120, 45.
    const RECT box = Box();
    *left = box.left;
    *top = box.top;
    *width = box.right - box.left;
    *height = box.bottom - box.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr) return E_POINTER;
    VariantInit(end);
    // The test for an empty group must come first, as front and back are undefined on an empty
    // vector. Directions other than first and last child end in S_FALSE.
    if (!IsSelf(start) || group_.members.empty()) return S_FALSE;
    if (direction == NAVDIR_FIRSTCHILD) return Dispatch(ClientObject(group_.members.front()), end);
    if (direction == NAVDIR_LASTCHILD) return Dispatch(ClientObject(group_.members.back()), end);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    if (child == nullptr) return E_POINTER;
    VariantInit(child);
    const POINT point{x, y};
    // The buttons are tried before the group's box. The box encloses them, so testing it first
    // would report the group for every point on a button.
    for (HWND member : group_.members) {
      RECT box{};
      GetWindowRect(member, &box);
      if (PtInRect(&box, point)) return Dispatch(ClientObject(member), child);
    }
    const RECT box = Box();
    // A point in the gap between two buttons belongs to the group itself; one outside the box gets
    // S_FALSE and an empty result.
    if (!PtInRect(&box, point)) return S_FALSE;
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~OptionGroupAccessible() = default;

  // The answer for a text the group does not have: null with S_FALSE, so the client has nothing to
  // free.
  static HRESULT None(BSTR* text) {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    return S_FALSE;
  }
  // The buttons' boxes together, on the screen.
  RECT Box() const {
    // UnionRect ignores an empty rectangle, so the zero start does not stretch the box to the
    // screen's corner. Buttons at 40,60,140,80 and 40,85,160,105 give 40,60,160,105. A group with
    // no members gives an empty box.
    RECT box{};
    for (HWND member : group_.members) {
      RECT one{};
      GetWindowRect(member, &one);
      UnionRect(&box, &box, &one);
    }
    return box;
  }

  LONG references_ = 1;
  OptionGroupWindows group_;
};

}  // namespace

// The object copies the group, so it stays valid after the caller's record is gone.
IAccessible* NewOptionGroupAccessible(const OptionGroupWindows& group) { return new OptionGroupAccessible(group); }

}  // namespace zelk::win32
