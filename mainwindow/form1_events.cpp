/*
 * Answers what a named control does, from constant tables instead of toolkit code. A lookup turns
 * a control name into its row, and the rows carry member pointers, so callers read or write the
 * matching field of any state record without naming it. SelectedRule combines those fields with
 * the command to pick the cipher mode.
 */
#include "mainwindow/form1_events.h"

#include <algorithm>

namespace zelk {
namespace {

using C = Form1Command;

constexpr ClickSpec kClicks[] = {
    {"Command1", C::Crypter},     {"Command5", C::Decrypter}, {"Command2", C::ChooseInput},
    {"Command3", C::ChooseKey},   {"Command4", C::Quitter},   {"Command6", C::APropos},
};

// "Somme octet par octet" adds the key byte to encrypt and subtracts it to decrypt;
// "Xor bit à bit" undoes itself.
constexpr AlgorithmSpec kAlgorithms[] = {
    {"Option1", &MainWindowState::Option1, CipherMode::SumEncrypt, CipherMode::SumDecrypt},
    {"Option2", &MainWindowState::Option2, CipherMode::Xor, CipherMode::Xor},
};

constexpr CheckBoxSpec kCheckBoxes[] = {
    {"Check1", &MainWindowState::Check1},
};

// Compares text, not addresses, and case matters. The returned pointer leads into a static table,
// so callers may keep it; an unknown name gives null.
template <class Row>
const Row* Named(std::span<const Row> rows, const char* Row::*name, std::string_view wanted) {
  auto found = std::ranges::find_if(rows, [&](const Row& row) { return row.*name == wanted; });
  return found != rows.end() ? &*found : nullptr;
}

}  // namespace

std::span<const ClickSpec> Form1Clicks() { return kClicks; }
std::span<const AlgorithmSpec> Form1Algorithms() { return kAlgorithms; }
std::span<const CheckBoxSpec> Form1CheckBoxes() { return kCheckBoxes; }

const Form1Command* CommandOf(std::string_view control) {
  const ClickSpec* click = Named(Form1Clicks(), &ClickSpec::control, control);
  return click != nullptr ? &click->command : nullptr;
}

const AlgorithmSpec* AlgorithmOf(std::string_view option) {
  return Named(Form1Algorithms(), &AlgorithmSpec::option, option);
}

const CheckBoxSpec* CheckBoxOf(std::string_view control) {
  return Named(Form1CheckBoxes(), &CheckBoxSpec::control, control);
}

// The first selected row wins. With Option2 alone set, both commands give Xor; with Option1,
// Crypter gives SumEncrypt and Decrypter gives SumDecrypt.
const CipherMode* SelectedRule(const MainWindowState& state, Form1Command command) {
  for (const AlgorithmSpec& algorithm : Form1Algorithms())
    if (state.*algorithm.selected) return command == C::Crypter ? &algorithm.crypter : &algorithm.decrypter;
  return nullptr;
}

// The suffix is added, never swapped or removed: "a.txt" gives "a.txt.zlk", and choosing that file
// gives "a.txt.zlk.zlk".
std::string OutputPathFor(const std::string& input) { return input + kOutputSuffix; }

}  // namespace zelk
