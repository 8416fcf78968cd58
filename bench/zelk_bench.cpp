// Drives the main window's state and procedures as its buttons do, and times one command.
//   zelk_bench --input PATH --key PATH --command crypter|decrypter --algorithm somme|xor [--staging]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_platform.h"
#include "engine/interrupt_cleanup.h"
#include "mainwindow/form1_logic.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zelk_bench --input PATH --key PATH --command crypter|decrypter "
               "--algorithm somme|xor [--staging]\n");
  return 2;
}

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
  zelk::MainWindowState& state = form1.State();
  state.Text1 = input;
  state.Text2 = input + zelk::kOutputSuffix;
  state.Text3 = key;
  state.Option1 = algorithm == "somme";
  state.Option2 = !state.Option1;
  state.Check1 = staging ? 1 : 0;

  auto start = std::chrono::steady_clock::now();
  if (command == "crypter") form1.Command1_Click(); else form1.Command5_Click();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  double mebibytes = zelk::bench::FileMebibytes(input);
  std::printf("status: %s\n", state.Label5.c_str());
  std::printf("seconds: %.4f\n", seconds);
  std::printf("MiB/s: %.1f\n", seconds > 0 ? mebibytes / seconds : 0.0);
  std::printf("peak-RSS-KiB: %ld\n", zelk::bench::PeakMemoryKiB());
  return 0;
}
