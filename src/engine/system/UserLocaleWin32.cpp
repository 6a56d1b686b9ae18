#include "UserLocale.h"

#include <windows.h>

NativeChar UserDecimalSeparator() {
  wchar_t separator[8] = {};
  // A result under two characters, counting the terminator, gives "." instead.
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) < 2) return L'.';
  return separator[0];
}
