#pragma once

#include <cstdint>

#include "system/NativeText.h"

// The decimal separator of the user's locale; the front end sets it at start.
extern NativeChar DecimalSeparator;

// bytesRead / inputSize * 100 in double precision, with one decimal, an exact
// half rounded away from zero ("%3.1f"). An empty input shows 100.0: the file
// grew after it was opened, and there is no share to show.
NativeString FormatPercentage(std::uint64_t bytesRead, std::uint64_t inputSize, NativeChar separator);

// A number that changes exactly when the digits of FormatPercentage change;
// far cheaper than formatting, for a look at every block.
std::uint64_t PercentageKey(std::uint64_t bytesRead, std::uint64_t inputSize);

// A number in plain decimal.
NativeString DecimalText(std::int64_t value);
