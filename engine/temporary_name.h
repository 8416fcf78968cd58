#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace zelk {

// How a file system measures a name against its limit: Linux in UTF-8 bytes, Windows in
// UTF-16 code units.
enum class NameUnit { Utf8Byte, Utf16Unit };

// The longest start of name (UTF-8) that takes at most limit units, cut between two
// characters: never inside a UTF-8 sequence (NTFS and exFAT refuse a name that is not whole
// UTF-8), so never between the two halves of a UTF-16 surrogate pair either.
std::string_view CutBetweenCharacters(std::string_view name, std::size_t limit, NameUnit unit);

// How many fresh names CreateUnderTemporaryName tries. 48 random bits make a clash with a name
// already there next to impossible; the bound only ends the run of a folder that says every
// name is taken (a broken file system, or someone making names on purpose) instead of looping.
inline constexpr int kTemporaryNameAttempts = 32;

// Makes the file that is to become the output outputName under a hidden name beside it:
// "." + outputName, cut so that the whole name takes at most nameLimit units, + "." + 12
// random hex digits + ".part". create makes a file of the name it is given; it is tried on
// fresh names as long as it answers file_exists, and its first other answer is the result.
std::error_code CreateUnderTemporaryName(std::string_view outputName, std::size_t nameLimit, NameUnit unit,
                                         const std::function<std::error_code(const std::string& name)>& create);

}  // namespace zelk
