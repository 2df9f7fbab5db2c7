#pragma once
// The pictures built into the program as PNG data, made at build time by icon_forge from
// icons/Picture_Table.txt: the framework's built-in collection and the application's own library.

#include <cstddef>
#include <span>

struct TqPicture_Data {
    const char16_t* Name;
    const unsigned char* Png;
    size_t Size;
};

// In their stored order.
std::span<const TqPicture_Data> Framework_Pictures();
std::span<const TqPicture_Data> Application_Pictures();
