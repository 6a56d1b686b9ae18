#pragma once
// Which disk file a path or a standard stream is, so that the console tool
// never makes two results of one run in one file under different names: the
// device and inode on POSIX, the volume serial number and file index on
// Windows.

#include <cstdint>
#include <optional>
#include <utility>

#include "system/NativeText.h"

using TFileIdentity = std::pair<std::uint64_t, std::uint64_t>;

// Nothing when nothing stands at path or the system cannot tell.
std::optional<TFileIdentity> IdentityOf(const NativeString& path);

// Standard output's file or pipe; nothing for a character device.
std::optional<TFileIdentity> StandardOutputIdentity();
