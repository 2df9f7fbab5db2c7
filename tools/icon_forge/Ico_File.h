#pragma once
// A Windows icon file (.ico) whose images are PNG data, as Windows Vista and later read them.

#include <string>
#include <vector>

struct TqIco_Image {
    int Side = 0;  // square, 1 to 256 pixels
    std::vector<unsigned char> Png;
};

// The bytes of an icon file holding the images in the order given.
std::string Ico_File_Bytes(const std::vector<TqIco_Image>& images);
