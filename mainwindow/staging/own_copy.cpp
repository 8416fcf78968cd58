#include "mainwindow/staging/own_copy.h"

#include <algorithm>
#include <random>


namespace zelk {
namespace {

constexpr std::string_view kCopyPrefix = ".zelk-copie-";
constexpr std::size_t kHexDigits = 16;
constexpr std::string_view kDigits = "0123456789abcdef";

}  // namespace

std::string NewCopyName() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uint64_t bits = random();
  std::string name(kCopyPrefix);
  for (std::size_t i = 0; i < kHexDigits; ++i, bits >>= 4) name += kDigits[bits & 0xF];
  return name;
}

bool IsCopyName(std::string_view name) {
  if (name.size() != kCopyPrefix.size() + kHexDigits || !name.starts_with(kCopyPrefix)) return false;
  name.remove_prefix(kCopyPrefix.size());
  return name.find_first_not_of(kDigits) == std::string_view::npos;
}

bool IsLeftoverCopy(const FoundFile& file, std::span<const FileIdentity> kept) {
  // A copy gets its bytes only once it has lost its name: one left under it is empty.
  return file.plainFile && file.usersOwn && file.links == 1 && file.size == 0 &&
         std::find(kept.begin(), kept.end(), file.identity) == kept.end();
}

}  // namespace zelk
