#pragma once

// The scenario table's rows: every scene a user can set for a run, what each is called, and
// the one rule for its outcome. The test that runs them is scenario_table_tests.cpp.
#include <ostream>
#include <string>
#include <vector>

#include "engine/cipher_mode.h"
#include "engine/run_failure.h"
#include "tests/scenario_means.h"

namespace zelk::testing {

enum class Command { Crypter, Decrypter };
enum class Algorithm { Somme, Xor };
// What stands at the output path (the input's path followed by ".zlk") before the run.
enum class AtOutput {
  Nothing,
  EarlierOutput,
  ReadOnlyOutput,
  LinkElsewhere,    // a link to a file of the user's that is no part of the run
  TheKey,           // the user chose that very file as key
  LinkToKey,
  HardLinkToKey,
  LinkToInput,
  HardLinkToInput,
};
enum class Key { Beside, InsideStaging, AllZero };
// What the staging folder (privé/TEMPZelk) holds before the run besides: the user's files,
// which no run may change, and what a killed command of ours left. The key is "clé.bin".
enum class InStaging {
  Empty,
  InputNamedLikeKey,          // the input is privé/TEMPZelk/clé.bin
  InputLinkNamedLikeKey,      // the input is a link to privé/TEMPZelk/clé.bin
  InputHardLinkNamedLikeKey,  // ... a hard link
  EarlierOutputNamedLikeKey,  // an earlier staged run's input "doc" and output "doc.zlk"; the key is doc.zlk
  EarlierStagedRun,           // an earlier staged run's input and output
  UnrelatedFile,              // the user's notes
  ReadOnlyNamedLikeKey,       // a file named like the key that cannot be removed: read-only,
  HeldOpenNamedLikeKey,       // held open by another program (on Windows without sharing its removal),
  ImmutableNamedLikeKey,      // immutable (Linux, as root),
  OtherCaseNamedLikeKey,      // "CLÉ.BIN": on Windows the key's very name
  FileNamedLikeCopy,          // an empty file named like a copy of ours, where no copy ever has a
                              // name (unnamed files; Windows deletes its own): the user's, kept
  LookalikeOfCopy,            // a user's file with a copy's name but more bytes than a copy holds: kept
  ImmutableFolder,            // the user's notes in a folder no one may change (Linux, as root): no copy
};

struct Scenario {
  Command command;
  Algorithm algorithm;
  bool staging;
  AtOutput atOutput;
  Key key = Key::Beside;
  InjectedFault::Kind fault = InjectedFault::kNone;
  InStaging inStaging = InStaging::Empty;
  bool inputHeldForWriting = false;  // by another program, from before the run
};

std::vector<Scenario> Scenarios();
// The row's name, as the test's.
std::string Name(const Scenario& s);
void PrintTo(const Scenario& s, std::ostream* out);
// How the run must end: nothing when it must succeed.
RunFailure ExpectedFailure(const Scenario& s);
const char* StepName(FailedStep step);
// The rule the run applies.
CipherMode CipherModeOf(const Scenario& s);

}  // namespace zelk::testing
