#pragma once
// Whether the user's locale shows UTF-8, so that text may hold characters beyond ASCII.

namespace sndconv::platform {

// The character set of the locale the environment names (LC_ALL, LC_CTYPE, LANG) is UTF-8.
// Asked of a locale object of its own: the program's locale ("C") is never changed, so that
// nothing else it does changes with the user's, and any thread may ask.
bool locale_shows_utf8();

}  // namespace sndconv::platform
