#pragma once
// What one system read of an input asks for, whether the scanner reads on
// its own or through the read-ahead: whole blocks of the scan (256 of
// BlockSize, which SentenceScanner.cpp holds it to), few calls (each is a
// round trip to the server under Wine), and still within the processor's
// second-level cache.

#include <cstddef>

inline constexpr std::size_t InputReadSize = std::size_t{1} << 20;
