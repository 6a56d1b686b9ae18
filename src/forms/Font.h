#pragma once
// Owns a GDI font for as long as the windows that use it.

#include <windows.h>

class TFont {
public:
  // A regular font of the face, `pixelHeight` pixels high (character height).
  TFont(const wchar_t* face, int pixelHeight, BYTE charset);
  ~TFont();
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  HFONT Handle() const { return FHandle; }

private:
  HFONT FHandle;
};
