#pragma once

#include <string>

namespace zelk {

enum class PointerCode : int { Default = 0, Hourglass = 11 };

inline constexpr const char* kWaitingStatus = "En attente...";
inline constexpr const char* kFailureStatus = "Une erreur s'est produite pendant l'opération.";
inline constexpr const char* kSuccessStatus = "Le fichier a été crypté ou décrypté avec succés.";
inline constexpr const char* kOutputSuffix = ".zlk";

// The values of the main window's controls that the commands and runs share.
// Text fields hold UTF-8; paths are used as they stand. Form1Logic starts the record
// from the window's description, so every toolkit's window and the record agree.
struct MainWindowState {
  std::string Text1;           // file to encrypt or decrypt
  std::string Text2;           // output file: Text1 followed by ".zlk"
  std::string Text3;           // key file the user chose
  std::string Text4;           // hidden: key file the run actually reads
  bool Option1 = false;        // "Somme octet par octet"
  bool Option2 = false;        // "Xor bit à bit (un peu plus rapide)"
  int Check1 = 0;              // key staging: 0 unchecked, 1 checked
  std::string Label5;          // the status line
  PointerCode pointer = PointerCode::Default;
};

// The fields the procedures write, which a window shows: each in the control of its name,
// the pointer over the whole program.
enum class Field { Text1, Text2, Text3, Text4, Label5, Pointer };

// The control that shows a field; none for the pointer.
constexpr const char* ControlName(Field field) {
  switch (field) {
    case Field::Text1: return "Text1";
    case Field::Text2: return "Text2";
    case Field::Text3: return "Text3";
    case Field::Text4: return "Text4";
    case Field::Label5: return "Label5";
    case Field::Pointer: return nullptr;
  }
  return nullptr;
}

// The member that holds a field's text; none for the pointer.
constexpr std::string MainWindowState::*FieldMember(Field field) {
  switch (field) {
    case Field::Text1: return &MainWindowState::Text1;
    case Field::Text2: return &MainWindowState::Text2;
    case Field::Text3: return &MainWindowState::Text3;
    case Field::Text4: return &MainWindowState::Text4;
    case Field::Label5: return &MainWindowState::Label5;
    case Field::Pointer: return nullptr;
  }
  return nullptr;
}

// The text a field's control shows; empty for the pointer.
inline const std::string& FieldText(const MainWindowState& state, Field field) {
  static const std::string none;
  const auto member = FieldMember(field);
  return member != nullptr ? state.*member : none;
}

}  // namespace zelk
