#pragma once
// The command line's own text on standard output (--help, --version, --info) and standard
// error (its messages).

#include <string_view>

#include "platform/host_files.h"

namespace sndconv::cli {

// A message line (or lines) on standard error, as it is.
void put_message(std::string_view text);

// Text for standard output, kept until flush_output() (or written before, as it fills).
void put_output(std::string_view text);

// Standard output's text, written out: 0 when it all went. A reader that has gone ends the
// program quietly (its status as SIGPIPE's), as for any filter; a full or closed output is a
// failure, said on standard error ("write error").
int flush_output();

// Standard output could not be written: the usual line on standard error, and the failure's
// status.
int write_error(const platform::HostStatus& status);

}  // namespace sndconv::cli
