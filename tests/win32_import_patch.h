#pragma once

// Windows only: puts a test's own function in place of a system function for every call
// this program makes to it, through the program's import table, so that a test can make a
// system call fail or see the order of calls. The program's code is not changed.
#include <windows.h>

#include <cstring>

namespace zelk::testing {

// Replaces every import of the function called name, whatever the DLL; gives the function
// it replaced, or nullptr when the program imports no such function.
template <typename Function>
Function PatchImport(const char* name, Function replacement) {
  auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  Function previous = nullptr;
  for (auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name != 0;
       ++dll) {
    if (dll->OriginalFirstThunk == 0) continue;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
      DWORD protection = 0;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      previous = reinterpret_cast<Function>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
    }
  }
  return previous;
}

// A system function replaced for as long as the object lives; real is the one replaced.
template <typename Function>
class ImportPatched {
 public:
  ImportPatched(const char* name, Function replacement, Function& real) : name_(name), real_(real) {
    real_ = PatchImport<Function>(name, replacement);
  }
  ~ImportPatched() {
    if (real_ != nullptr) PatchImport<Function>(name_, real_);
  }
  ImportPatched(const ImportPatched&) = delete;
  ImportPatched& operator=(const ImportPatched&) = delete;

 private:
  const char* name_;
  Function& real_;
};

}  // namespace zelk::testing
