#pragma once
// The one place where the command line turns the core's failures into its own words. The
// dialogue's error texts are the dialogue's: a shell user gets what happened to the file.

#include <string>

#include "failure/failure.h"

namespace sndconv::cli {

// What was being done to the file.
enum class Task { Convert, Copy, Info, ToWav };

std::string failure_text(const Failure& failure, Task task);

}  // namespace sndconv::cli
