// The tree's icons, drawn in code at the size a display's DPI asks for (16
// pixels at 96 DPI, 32 at 192), so that they are sharp at either rather
// than a small picture stretched: the root, a layer, an element, and an
// object a person does not see.
//
// Called on the user-interface thread; the caller owns the image list the
// function returns and destroys it with ImageList_Destroy.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace geo2d::desktop {

// The images' indices in the list.
enum TreeIcon : int { kIconRoot = 0, kIconLayer = 1, kIconElement = 2, kIconHidden = 3, kIconCount = 4 };

// The side of an icon, in pixels, for a display of dpi dots per inch (96
// when the display does not say).
int TreeIconSize(int dpi);
// The four icons at that size, with a mask; null when the system cannot
// make the list.
HIMAGELIST MakeTreeIcons(int size);

}  // namespace geo2d::desktop
