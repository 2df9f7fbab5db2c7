#pragma once
// Bytes through the stream cipher keyed from a text key: what a memory stream's Encode and Decode do
// with its content, and what the server does with the parts of the frames it reads and builds, so
// that both key the cipher alike.

#include <cstddef>
#include <string>

// Memory streams refuse to run the cipher with a shorter key.
inline constexpr size_t Min_Cipher_Key_Length = 16;

// Enciphers or deciphers bytes in place from the start of the key stream of Key (its bytes in the
// system code page).
void Cipher_Bytes(void* data, size_t size, const std::u16string& key, bool encipher);
