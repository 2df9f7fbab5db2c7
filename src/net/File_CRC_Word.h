#pragma once
// The wire checksum (TqStream::Calc_CRC_Word with the default sampling) of a whole file.

#include <cstdint>
#include <string>

// 0xFFFF when the file cannot be opened (it is opened for reading with write sharing).
uint16_t File_CRC_Word(const std::u16string& file_name);
