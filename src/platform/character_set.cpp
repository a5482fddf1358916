/*
 * Asks a temporary locale object, built from the environment, for its character set.
 */
#include "platform/character_set.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace sndconv::platform {

bool locale_shows_utf8() {
  const locale_t users = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (users == static_cast<locale_t>(nullptr)) return false;  // a locale the host lacks: "C"
  const char* codeset = ::nl_langinfo_l(CODESET, users);
  // Compared before freelocale, because the string may belong to the locale object.
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  ::freelocale(users);
  return utf8;
}

}  // namespace sndconv::platform
