#pragma once

#include <cstdint>
#include <span>

namespace Linksmere {

// One size of the window icon: Size x Size pixels, rows top first, each pixel 0xAARRGGBB with
// its colour premultiplied by its alpha.
struct WindowIconImage
{
    int Size;
    const std::uint32_t* Pixels;
};

// The sizes a window manager shows a window's icon at, smallest first; made at build time
// from desktop/icons.
std::span<const WindowIconImage> WindowIconImages();

} // namespace Linksmere
