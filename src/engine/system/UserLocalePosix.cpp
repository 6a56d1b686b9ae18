#include "UserLocale.h"

#include <clocale>
#include <cstring>

NativeChar UserDecimalSeparator() {
  // Asks the environment's LC_NUMERIC, then puts the C locale back, which
  // the rest of the program assumes.
  const char* previous = std::setlocale(LC_NUMERIC, "");
  char separator = '.';
  if (previous != nullptr) {
    const char* point = std::localeconv()->decimal_point;
    if (point != nullptr && std::strlen(point) == 1) separator = point[0];
  }
  std::setlocale(LC_NUMERIC, "C");
  return separator;
}
