// Public. Colour depth of the display and whether windows may be see-through. Main thread
// only; needs a running QGuiApplication.
#pragma once

namespace platform {

// Bits per pixel of the primary screen, 0 without a screen. A pixel of depth 24 is stored in
// 32 bits (X11 TrueColor), so such a screen counts as 32. Windows: the display device
// context's.
int GetColorDepth();

// Bits per pixel the display stores a pixel of `depth` colour bits in, where the window
// system does not say so itself.
int BitsPerPixelOfDepth(int depth);

// True when a top-level window can carry per-pixel alpha: on X11 the screen offers a 32-bit
// TrueColor (ARGB) visual; other window systems always can.
bool HasTranslucentWindows();

// Windows: puts the primary display at 32 bits per pixel for this session (not stored) when it
// runs at another depth. Returns 0 when nothing had to change or the change succeeded, else the
// system's code of the failed change. Linux: the depth is the desktop's business and the
// launcher paints at whatever depth it gets; always 0. Needs no QGuiApplication.
int ForceTrueColor();

}  // namespace platform
