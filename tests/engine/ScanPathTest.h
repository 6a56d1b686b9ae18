#pragma once
// Tests that run once on every scan path.

#include <gtest/gtest.h>

#include <tuple>

#include "scan/ScanPath.h"
#include "scan/SentenceScanner.h"

namespace {

// Runs a test on one scan path, skipped where the processor lacks it, and
// gives the path back afterwards.
class TOnScanPath {
public:
  explicit TOnScanPath(TScanPath path) : FPrevious(ScanPathInUse()), FTaken(SelectScanPath(path)) {}
  ~TOnScanPath() { SelectScanPath(FPrevious); }
  bool Taken() const { return FTaken; }

private:
  TScanPath FPrevious;
  bool FTaken;
};

// A test on one scan path, skipped where the processor lacks it.
template <class TParam>
class TOnScanPathTest : public testing::TestWithParam<TParam> {
protected:
  void SetUp() override {
    if (!FChoice.Taken())
      GTEST_SKIP() << "this processor has no " << ScanPathName(PathOf(this->GetParam())) << "; path skipped";
  }

private:
  static TScanPath PathOf(TScanPath path) { return path; }
  template <class TCase>
  static TScanPath PathOf(const std::tuple<TScanPath, TCase>& param) {
    return std::get<0>(param);
  }

  TOnScanPath FChoice{PathOf(this->GetParam())};
};

}  // namespace
