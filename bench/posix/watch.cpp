// Runs one command and watches the machine meanwhile: the command's wall time, the peak rise
// of the dirty memory (Dirty + Writeback in /proc/meminfo, sampled every 50 ms), and the
// worst wait of a bystander that appends 4 KiB to a file of its own in FOLDER and flushes it
// every 100 ms, as an editor or a database beside the run would.
//   zelk_watch --bystander FOLDER -- COMMAND [ARGUMENT...]
// Prints its figures after the command's own output; exits with the command's status.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Dirty + Writeback in KiB, or -1 when /proc/meminfo cannot be read.
long DirtyKiB() {
  std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
  if (meminfo == nullptr) return -1;
  long total = 0;
  char line[256];
  while (std::fgets(line, sizeof line, meminfo) != nullptr) {
    long kib = 0;
    if (std::sscanf(line, "Dirty: %ld kB", &kib) == 1 || std::sscanf(line, "Writeback: %ld kB", &kib) == 1)
      total += kib;
  }
  std::fclose(meminfo);
  return total;
}

// Sleeps until `until` or until told to stop; says whether to go on.
class Stopper {
 public:
  bool SleepUntil(Clock::time_point until) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_until(lock, until, [this] { return stopped_; });
  }
  void Stop() {
    { std::lock_guard lock(mutex_); stopped_ = true; }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
};

int Usage() {
  std::fprintf(stderr, "usage: zelk_watch --bystander FOLDER -- COMMAND [ARGUMENT...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[1], "--bystander") != 0 || std::strcmp(argv[3], "--") != 0) return Usage();
  std::string bystanderPath = std::string(argv[2]) + "/.zelk-bystander-XXXXXX";
  int bystander = ::mkstemp(bystanderPath.data());
  if (bystander < 0) {
    std::perror("zelk_watch: bystander file");
    return 2;
  }
  ::unlink(bystanderPath.c_str());  // nothing left behind, whatever happens
  static const char block[4096] = {};
  // A first flush outside the run, so that the file's creation is not counted.
  if (::write(bystander, block, sizeof block) != sizeof block || ::fsync(bystander) != 0) {
    std::perror("zelk_watch: bystander write");
    return 2;
  }

  Stopper stopper;
  const long dirtyBefore = DirtyKiB();
  std::atomic<long> dirtyPeak{dirtyBefore};
  std::thread sampler([&] {
    for (auto next = Clock::now(); stopper.SleepUntil(next += 50ms);)
      dirtyPeak = std::max(dirtyPeak.load(), DirtyKiB());
  });
  double worstWait = 0;
  bool bystanderFailed = false;
  std::thread appender([&] {
    for (auto next = Clock::now();; next += 100ms) {
      const auto start = Clock::now();
      if (::write(bystander, block, sizeof block) != sizeof block || ::fsync(bystander) != 0) bystanderFailed = true;
      worstWait = std::max(worstWait, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      // A flush that took longer than the period is followed at once by the next one.
      if (!stopper.SleepUntil(std::max(next + 100ms, Clock::now()))) break;
    }
  });

  const auto start = Clock::now();
  pid_t child = ::fork();
  if (child == 0) {
    ::close(bystander);
    ::execvp(argv[4], argv + 4);
    std::perror("zelk_watch: exec");
    ::_exit(127);
  }
  int status = 0;
  if (child > 0) while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  dirtyPeak = std::max(dirtyPeak.load(), DirtyKiB());
  stopper.Stop();
  sampler.join();
  appender.join();
  ::close(bystander);
  if (child < 0) {
    std::perror("zelk_watch: fork");
    return 2;
  }

  std::fflush(stdout);
  std::printf("watch-seconds: %.4f\n", seconds);
  std::printf("dirty-rise-KiB: %ld\n", dirtyBefore < 0 ? -1 : std::max(0L, dirtyPeak.load() - dirtyBefore));
  std::printf("bystander-worst-ms: %.1f\n", bystanderFailed ? -1.0 : worstWait);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
