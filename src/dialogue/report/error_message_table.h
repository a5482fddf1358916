#pragma once
// The error reporter's own wording for the failures it explains.

#include <array>
#include <string_view>

namespace sndconv {

struct ErrorMessage {
  int code;
  std::string_view message;
};

// Walked from the first entry; the first matching code explains the failure.
inline constexpr std::array<ErrorMessage, 11> ErrorMessageTable{{
    {7, "out of memeory"},  // the program's own text, misspelt as it is shown: not a typo to fix
    {14, "out of string space"},
    {51, "internal error"},
    {52, "bad filename/number"},
    {53, "file not found"},
    {61, "disk full"},
    {64, "bad filename"},
    {70, "permission denied - check attributes and share status"},
    {72, "disk media error"},
    {75, "path file access error"},
    {76, "path not found"},
}};

}  // namespace sndconv
