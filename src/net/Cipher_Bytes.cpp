/*
 * Runs a buffer through a new TSapphire keyed with the key's system code page bytes, enciphering
 * or deciphering.
 */
#include "net/Cipher_Bytes.h"

#include "net/TSapphire.h"
#include "platform/Unicode.h"

void Cipher_Bytes(void* data, size_t size, const std::u16string& key, bool encipher)
{
    TSapphire cipher;
    cipher.InitKey(To_Ansi(key));
    if (encipher)
        cipher.EncodeBuffer(data, int32_t(size));
    else
        cipher.DecodeBuffer(data, int32_t(size));
}
