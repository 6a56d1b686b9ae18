#include "Font.h"

TFont::TFont(const wchar_t* face, int pixelHeight, BYTE charset)
    // A negative height asks for the character height, not the cell height.
    : FHandle(CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face)) {}

TFont::~TFont() {
  if (FHandle) DeleteObject(FHandle);
}
