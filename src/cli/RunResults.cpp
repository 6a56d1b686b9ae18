#include "RunResults.h"

#include <filesystem>
#include <system_error>

NativeString NormalPath(const NativeString& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
  if (error) return path;
  return absolute.lexically_normal().native();
}

void TRunResults::Add(const NativeString& path, const NativeString& owner) {
  FByPath[NormalPath(path)] = owner;
  if (const auto identity = IdentityOf(path)) FByIdentity[*identity] = owner;
}

std::optional<NativeString> TRunResults::OwnerOf(const NativeString& path) const {
  if (const auto found = FByPath.find(NormalPath(path)); found != FByPath.end()) return found->second;
  if (const auto identity = IdentityOf(path)) {
    if (const auto found = FByIdentity.find(*identity); found != FByIdentity.end()) return found->second;
  }
  return std::nullopt;
}
