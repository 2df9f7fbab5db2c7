#pragma once
// A session key's cipher, keyed once: each message starts again from the keyed state, which costs
// a copy instead of a key schedule. For one thread at a time (the network thread).

#include "net/TSapphire.h"

#include <string>

class TqKeyed_Cipher {
public:
    explicit TqKeyed_Cipher(const std::u16string& key);

    // In place, from the start of the key stream, as Cipher_Bytes does; shorter payloads stay as
    // they are, as the clients leave them.
    void Encipher(std::string& bytes);
    void Decipher(std::string& bytes);

private:
    TSapphire cipher_;
};
