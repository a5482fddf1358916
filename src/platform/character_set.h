#pragma once
// Whether the user's locale shows UTF-8, so that text may hold characters beyond ASCII.

namespace sndconv::platform {

// The character set of the locale the environment names (LC_ALL, LC_CTYPE, LANG) is UTF-8.
// The program's own locale is left as it was ("C"): nothing else it does changes with the
// user's. Not for threads: it sets the locale for a moment; ask before any start.
bool locale_shows_utf8();

}  // namespace sndconv::platform
