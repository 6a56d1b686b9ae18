/*
 * Wraps a wide-text message with a UTF-8 copy for what().
 */
#include "Exception.h"

#include <utility>

#include "Utf8Text.h"

Exception::Exception(std::wstring message) : FMessage(std::move(message)), FWhat(Utf8FromWide(FMessage)) {}
