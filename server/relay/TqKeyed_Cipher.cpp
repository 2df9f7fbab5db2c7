/*
 * Enciphers or deciphers a payload in place with the session key's cipher, calling Done before
 * each buffer so every message starts from the same keyed state; payloads under Min_Sealed_Payload
 * pass through unchanged.
 */
#include "server/relay/TqKeyed_Cipher.h"

#include "platform/Unicode.h"
#include "server/wire/Wire_Frames.h"

TqKeyed_Cipher::TqKeyed_Cipher(const std::u16string& key) { cipher_.InitKey(To_Ansi(key)); }

void TqKeyed_Cipher::Encipher(std::string& bytes)
{
    if (bytes.size() < Min_Sealed_Payload)
        return;
    cipher_.Done();
    cipher_.EncodeBuffer(bytes.data(), int32_t(bytes.size()));
}

void TqKeyed_Cipher::Decipher(std::string& bytes)
{
    if (bytes.size() < Min_Sealed_Payload)
        return;
    cipher_.Done();
    cipher_.DecodeBuffer(bytes.data(), int32_t(bytes.size()));
}
