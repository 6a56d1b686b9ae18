#pragma once
// Files for engine tests: a fresh folder per test and whole-file reads and
// writes, on either platform.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

#include "system/NativeText.h"

inline NativeString Native(const std::filesystem::path& path) { return path.native(); }

// A folder of the test data in the source tree (VANTREL_TEST_DATA).
inline std::filesystem::path TestDataFile(const std::string& name) {
#ifdef _WIN32
  // The source tree is reached through Wine's Z: drive.
  return std::filesystem::path("Z:" VANTREL_TEST_DATA) / name;
#else
  return std::filesystem::path(VANTREL_TEST_DATA) / name;
#endif
}

// Both raise when the file cannot be opened, so that a missing file never
// compares equal to another missing file.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the test file " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush())
    throw std::runtime_error("cannot write the test file " + path.string());
}

// An empty folder that lives as long as the object.
class TTempFolder {
public:
  TTempFolder() {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device random;
    do {
      FPath = base / ("vantrel-test-" + std::to_string(random()));
    } while (std::filesystem::exists(FPath));
    std::filesystem::create_directories(FPath);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  ~TTempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(FPath, ignored);
  }
  std::filesystem::path operator/(const std::string& name) const { return FPath / name; }
  const std::filesystem::path& Path() const { return FPath; }

private:
  std::filesystem::path FPath;
};
