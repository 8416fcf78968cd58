#pragma once

#include <span>
#include <string_view>

#include "engine/cipher_mode.h"
#include "mainwindow/main_window_state.h"

namespace zelk {

// What the main window's controls do, for every toolkit: the window forwards each click
// and each change of a two-state control by the control's name, and these tables say
// what follows.

// The six buttons' commands.
enum class Form1Command { Crypter, Decrypter, ChooseInput, ChooseKey, Quitter, APropos };

struct ClickSpec {
  const char* control;
  Form1Command command;
};

// An option button of the algorithm group: the field that holds whether it is selected,
// and the byte rule it makes each of the two commands run.
struct AlgorithmSpec {
  const char* option;
  bool MainWindowState::*selected;
  CipherMode crypter;
  CipherMode decrypter;
};

// A check box the commands read, and the field that holds its state (0 or 1).
struct CheckBoxSpec {
  const char* control;
  int MainWindowState::*state;
};

std::span<const ClickSpec> Form1Clicks();
std::span<const AlgorithmSpec> Form1Algorithms();
std::span<const CheckBoxSpec> Form1CheckBoxes();

// The command the control of that name runs when clicked, or null.
const Form1Command* CommandOf(std::string_view control);
// The option button of that name, or null.
const AlgorithmSpec* AlgorithmOf(std::string_view option);
// The check box of that name, or null.
const CheckBoxSpec* CheckBoxOf(std::string_view control);
// The byte rule the selected option gives the command (Crypter or Decrypter); null when no
// option is selected, which the exclusive group never allows.
const CipherMode* SelectedRule(const MainWindowState& state, Form1Command command);

// The output path rule: the input path followed by ".zlk", for both commands.
std::string OutputPathFor(const std::string& input);

}  // namespace zelk
