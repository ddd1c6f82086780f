#pragma once

namespace kivo {

// Whether the screen blends translucent windows: true unless the program
// runs on an X display that no compositing manager serves. Without one the
// clear corners of a rounded menu or tooltip show black, so the Eon style
// draws floating panels square there.
bool eonScreenBlendsTranslucentWindows();

} // namespace kivo
