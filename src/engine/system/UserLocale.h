#pragma once

#include "NativeText.h"

// The decimal separator of the user's locale settings ("." when unknown).
NativeChar UserDecimalSeparator();
