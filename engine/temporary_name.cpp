/*
 * Picks a random temporary name for an output and has the caller's create function make the file.
 * The output's name is first cut to leave room for the digits and the ending, and only a name
 * already taken leads to another draw.
 */
#include "engine/temporary_name.h"

#include <cstdint>
#include <random>

namespace zelk {
namespace {

constexpr std::string_view kEnding = ".part";
constexpr int kHexDigits = 12;  // 48 bits
// The two dots, the digits and the ending around the output's name.
constexpr std::size_t kAround = 2 + kHexDigits + kEnding.size();

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::string RandomDigits() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr char kDigits[] = "0123456789abcdef";
  std::uint64_t bits = random();
  std::string digits(kHexDigits, '0');
  // Fills from the right, four bits a digit, so the 12 digits use the low 48 of the 64 bits.
  for (int i = kHexDigits - 1; i >= 0; --i, bits >>= 4) digits[static_cast<std::size_t>(i)] = kDigits[bits & 0xF];
  return digits;
}

}  // namespace

// With limit 2, "né" is cut to "n" in UTF-8 bytes (1 + 2 is too much) but stays whole in UTF-16
// units (1 + 1). The result points into name's characters, which must outlive it.
std::string_view CutBetweenCharacters(std::string_view name, std::size_t limit, NameUnit unit) {
  std::size_t kept = 0, used = 0;
  while (kept < name.size()) {
    std::size_t next = kept + 1;
    while (next < name.size() && IsContinuationByte(name[next])) ++next;
    // Four UTF-8 bytes are a character beyond the 16-bit plane: two UTF-16 units.
    const std::size_t cost = unit == NameUnit::Utf8Byte ? next - kept : (next - kept >= 4 ? 2 : 1);
    if (used + cost > limit) break;
    used += cost;
    kept = next;
  }
  return name.substr(0, kept);
}

std::error_code CreateUnderTemporaryName(std::string_view outputName, std::size_t nameLimit, NameUnit unit,
                                         const std::function<std::error_code(const std::string& name)>& create) {
  // 19 units go around the name: a limit of 255 leaves 236 for it, and one of 19 or less leaves
  // none.
  const std::string_view kept = CutBetweenCharacters(outputName, nameLimit > kAround ? nameLimit - kAround : 0, unit);
  std::string prefix(".");
  prefix.append(kept).append(".");
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::error_code error = create(prefix + RandomDigits() + std::string(kEnding));
    // Success leaves the loop here too, as an empty error is not file_exists.
    if (error != std::errc::file_exists) return error;
  }
  return std::make_error_code(std::errc::file_exists);
}

}  // namespace zelk
