// Drives the main window's procedures as its buttons do, and times one command.
//   zelk_bench --input PATH --key PATH --command crypter|decrypter --algorithm somme|xor [--staging]
//   zelk_bench --output-for PATH     prints the output path a run on the input PATH writes
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_platform.h"
#include "engine/interrupt_cleanup.h"
#include "mainwindow/common_dialog.h"
#include "mainwindow/form1_events.h"
#include "mainwindow/form1_logic.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zelk_bench --input PATH --key PATH --command crypter|decrypter "
               "--algorithm somme|xor [--staging]\n"
               "       zelk_bench --output-for PATH\n");
  return 2;
}

// Answers the "Choisir" buttons with the path given, as the user would choose it.
class GivenPath : public zelk::CommonDialog {
 public:
  bool ShowOpen() override { return true; }
  std::string FileName() const override { return path; }
  std::string path;
};

}  // namespace

int main(int argc, char** argv) {
  std::string input, key, command, algorithm;
  bool staging = false;
  const std::vector<std::string> args = zelk::bench::Arguments(argc, argv);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    if (arg == "--output-for") {
      if (!value(input) || i + 1 != args.size()) return Usage();
      std::printf("%s\n", zelk::OutputPathFor(input).c_str());
      return 0;
    }
    if (arg == "--input") { if (!value(input)) return Usage(); }
    else if (arg == "--key") { if (!value(key)) return Usage(); }
    else if (arg == "--command") { if (!value(command)) return Usage(); }
    else if (arg == "--algorithm") { if (!value(algorithm)) return Usage(); }
    else if (arg == "--staging") staging = true;
    else return Usage();
  }
  if (input.empty() || key.empty() || (command != "crypter" && command != "decrypter") ||
      (algorithm != "somme" && algorithm != "xor"))
    return Usage();

#ifdef SIGXFSZ
  // A file size limit should fail the run, not end the process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  zelk::InstallInterruptCleanup();  // Ctrl+C leaves no half-written output

  zelk::Form1Logic form1;
  GivenPath chooser;
  form1.SetCommonDialog(&chooser);
  chooser.path = input;
  form1.Click("Command2");
  chooser.path = key;
  form1.Click("Command3");
  form1.Toggled(algorithm == "somme" ? "Option1" : "Option2", true);
  form1.Toggled("Check1", staging);
  const zelk::MainWindowState& state = form1.State();

  auto start = std::chrono::steady_clock::now();
  form1.Click(command == "crypter" ? "Command1" : "Command5");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  double mebibytes = zelk::bench::FileMebibytes(input);
  std::printf("status: %s\n", state.Label5.c_str());
  std::printf("seconds: %.4f\n", seconds);
  std::printf("MiB/s: %.1f\n", seconds > 0 ? mebibytes / seconds : 0.0);
  std::printf("peak-RSS-KiB: %ld\n", zelk::bench::PeakMemoryKiB());
  return 0;
}
