#pragma once
// Base64 text of bytes: the standard alphabet with "=" padding and no line breaks. The stream
// cipher keys itself from the Base64 form of its key.

#include <string>

std::string Base64_Encode(const std::string& bytes);
