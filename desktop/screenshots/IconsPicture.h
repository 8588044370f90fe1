// The picture of the tree's icons at 96 and 192 DPI, for the desktop's page: the
// four icons in a row at each size, on a plain ground. Windows only.
#pragma once

// True when the picture was written (a 24-bit BMP file at path).
bool SaveIconsPicture(const char* path);
