#pragma once
// A console stream that keeps what was written, for the console tests.

#include "ConsoleStream.h"

class TRecordingConsoleStream final : public TConsoleStream {
public:
  TRecordingConsoleStream(bool interactive, bool takesEscapes)
      : FInteractive(interactive), FTakesEscapes(takesEscapes) {}

  void Write(NativeStringView text) override { Text += text; }
  void Flush() override {}
  bool IsInteractive() const override { return FInteractive; }
  bool TakesEscapes() const override { return FTakesEscapes; }

  NativeString Text;

private:
  bool FInteractive;
  bool FTakesEscapes;
};
