#pragma once
// The one place where the dialogue turns a failure into the numbered code it shows: its own
// devices' failures carry their code; the core's kinds are given the codes of the dialogue's
// error table.

#include "ending/error_code.h"

namespace sndconv {

ErrorCode dialogue_code(const Failure& failure);

}  // namespace sndconv
