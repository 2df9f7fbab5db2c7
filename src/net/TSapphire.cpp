/*
 * Keeps the cipher's state in FUser: 261 live bytes (five counters, then a 256-card permutation)
 * followed by a saved copy of them. Init wipes everything, builds the deck from the key (or a
 * reversed deck when there is none) and sets the five start bytes. InitEnd then sets the vector
 * and feedback, and only after that is the live state copied to the saved half, which Done
 * restores. Each buffer or block run loads the counters into Sapphire_State, works on the cards in
 * place and stores the counters back.
 */
#include "net/TSapphire.h"

#include "net/Base64.h"

#include <algorithm>
#include <cstring>

namespace {

// The cards begin at this offset in FUser, after the five counters.
constexpr int Cards = 5;

// The cipher's running state, held in locals while a buffer is processed.
struct Sapphire_State {
    // The counters are copied out, but cards points into FUser, so every swap changes the object
    // at once while the counters need Store.
    explicit Sapphire_State(uint8_t* user)
        : rotor(user[0]), ratchet(user[1]), avalanche(user[2]), last_plain(user[3]), last_cipher(user[4]),
          cards(user + Cards)
    {
    }

    void Store(uint8_t* user) const
    {
        user[0] = rotor;
        user[1] = ratchet;
        user[2] = avalanche;
        user[3] = last_plain;
        user[4] = last_cipher;
    }

    // Steps 1 to 3, shared by both directions; returns the key byte for the current position.
    uint8_t Advance()
    {
        // Every index is a uint8_t, so rotor wraps from 255 to 0 and no index leaves 0..255.
        ratchet = uint8_t(ratchet + cards[rotor++]);
        const uint8_t swap = cards[last_cipher];
        cards[last_cipher] = cards[ratchet];
        cards[ratchet] = cards[last_plain];
        cards[last_plain] = cards[rotor];
        cards[rotor] = swap;
        avalanche = uint8_t(avalanche + cards[swap]);
        // The key byte depends on last_plain and last_cipher, so both directions stay in step only
        // because Encipher and Decipher set the same pair.
        return uint8_t(cards[uint8_t(cards[ratchet] + cards[rotor])] ^
                       cards[cards[uint8_t(cards[last_plain] + cards[last_cipher] + cards[avalanche])]]);
    }

    uint8_t Encipher(uint8_t plain)
    {
        const uint8_t cipher = plain ^ Advance();
        last_plain = plain;
        last_cipher = cipher;
        return cipher;
    }

    uint8_t Decipher(uint8_t cipher)
    {
        const uint8_t plain = cipher ^ Advance();
        last_plain = plain;
        last_cipher = cipher;
        return plain;
    }

    uint8_t rotor, ratchet, avalanche, last_plain, last_cipher;
    uint8_t* cards;
};

// The key schedule's pseudo-random pick in 0..limit, driven by the key bytes.
uint8_t Key_Rand(unsigned limit, const uint8_t* key, int32_t size, uint8_t& rsum, int32_t& keypos)
{
    // The mask is the smallest all-ones value not below limit: limit 5 gives 7, limit 200 gives
    // 255.
    unsigned mask = 1;
    while (mask < limit)
        mask = (mask << 1) + 1;
    unsigned u = 0;
    int tries = 0;
    do {
        rsum = uint8_t(rsum + key[keypos++]);
        // Each time the key is used up, reading restarts at its first byte and size is added to
        // the sum.
        if (keypos >= size) {
            keypos = 0;
            rsum = uint8_t(rsum + size);
        }
        u = mask & rsum;
        // After 11 rejected tries the pick is forced below limit, which ends the loop; callers
        // pass limit 1 to 255, so there is no division by zero.
        if (++tries > 11)
            u %= limit;
    } while (u > limit);
    return uint8_t(u);
}

// Fills memory so that the compiler cannot drop the stores of a wipe before the object dies.
void Wipe(void* data, uint8_t value, size_t size)
{
    std::memset(data, value, size);
    // The empty asm claims to read memory through data, so the memset before it has to be kept.
    asm volatile("" : : "r"(data) : "memory");
}

}  // namespace

TSapphire::TSapphire() { Protect(); }

TSapphire::~TSapphire() { Protect(); }

void TSapphire::SetFlag(int index, bool value)
{
    // The index must be 0..31.
    const uint32_t bit = 1u << index;
    FFlags = value ? (FFlags | bit) : (FFlags & ~bit);
}

void TSapphire::Protect()
{
    SetFlag(HasHashKey, false);
    SetFlag(Initialized, false);
    // Two passes with opposite bit patterns come first, then the resting values: vector and
    // feedback 0xFF, buffer and state zero.
    for (uint8_t value : {uint8_t(0xAA), uint8_t(0x55)}) {
        Wipe(FVector.data(), value, FVector.size());
        Wipe(FFeedback.data(), value, FFeedback.size());
        Wipe(FBuffer.data(), value, FBuffer.size());
        Wipe(FUser.data(), value, FUser.size());
    }
    Wipe(FVector.data(), 0xFF, FVector.size());
    Wipe(FFeedback.data(), 0xFF, FFeedback.size());
    Wipe(FBuffer.data(), 0x00, FBuffer.size());
    Wipe(FUser.data(), 0x00, FUser.size());
}

void TSapphire::InitKey(const std::string& key, const void* ivector)
{
    // A 900-byte key encodes to 1200 characters and is cut to 1024.
    std::string text = Base64_Encode(key);
    if (text.size() > size_t(FKeySize))
        text.resize(FKeySize);
    Init(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), ivector);
    SetFlag(HasHashKey, true);
}

void TSapphire::Init(const uint8_t* key, int32_t size, const void* ivector)
{
    SetFlag(Initialized, false);
    Protect();
    size = key ? std::clamp(size, 0, FKeySize) : 0;
    uint8_t* cards = FUser.data() + Cards;
    if (size == 0) {
        // With no key, the counters are fixed and cards[i] is 255 - i.
        const uint8_t start[5] = {1, 3, 5, 7, 11};
        std::memcpy(FUser.data(), start, sizeof start);
        for (int i = 0; i < 256; ++i)
            cards[i] = uint8_t(255 - i);
    } else {
        for (int i = 0; i < 256; ++i)
            cards[i] = uint8_t(i);
        int32_t keypos = 0;
        uint8_t rsum = 0;
        // Swaps each position from the top down with a pick in 0..i, then uses the final sum as an
        // index for the fifth start byte.
        for (unsigned i = 255; i >= 1; --i)
            std::swap(cards[i], cards[Key_Rand(i, key, size, rsum, keypos)]);
        const uint8_t start[5] = {cards[1], cards[3], cards[5], cards[7], cards[rsum]};
        std::memcpy(FUser.data(), start, sizeof start);
    }
    InitEnd(ivector);
    // Taken after InitEnd, so it includes any key stream spent deriving the vector.
    std::memcpy(FUser.data() + Live_State_Size, FUser.data(), Live_State_Size);
}

void TSapphire::InitEnd(const void* ivector)
{
    if (ivector)
        std::memcpy(FVector.data(), ivector, FVector.size());
    else
        Encode_Block(FVector.data());
    FFeedback = FVector;
    SetFlag(Initialized, true);
}

void TSapphire::Done()
{
    // Feedback equal to the vector is taken to mean that nothing has run since Init, so there is
    // nothing to rewind.
    if (FFeedback == FVector)
        return;
    FBuffer = FFeedback;
    FFeedback = FVector;
    std::memcpy(FUser.data(), FUser.data() + Live_State_Size, Live_State_Size);
}

void TSapphire::Encode_Block(uint8_t* block)
{
    Sapphire_State state(FUser.data());
    for (int k = 0; k < FBufSize; ++k)
        block[k] = state.Encipher(block[k]);
    state.Store(FUser.data());
}

void TSapphire::Decode_Block(uint8_t* block)
{
    Sapphire_State state(FUser.data());
    for (int k = 0; k < FBufSize; ++k)
        block[k] = state.Decipher(block[k]);
    state.Store(FUser.data());
}

template <bool Encipher>
void TSapphire::Run_Buffer(void* data, int32_t size)
{
    if (!Has_Flag(Initialized) || !data || size <= 0)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    uint8_t* feedback = FFeedback.data();
    Sapphire_State state(FUser.data());
    // Size 70 gives whole 64 and a 6-byte tail.
    const int32_t whole = size - size % FBufSize;
    for (int32_t block = 0; block < whole; block += FBufSize) {
        uint8_t* p = bytes + block;
        for (int k = 0; k < FBufSize; ++k) {
            if constexpr (Encipher) {
                // Plain XOR feedback is enciphered, then the cipher byte goes into the feedback;
                // the decipher branch does the same with the received byte.
                const uint8_t cipher = state.Encipher(p[k] ^ feedback[k]);
                feedback[k] ^= cipher;
                p[k] = cipher;
            } else {
                const uint8_t cipher = p[k];
                p[k] = state.Decipher(cipher) ^ feedback[k];
                feedback[k] ^= cipher;
            }
        }
    }
    // A final partial block is XORed with the key stream run over the feedback register.
    if (whole < size) {
        for (int k = 0; k < FBufSize; ++k) {
            // Both directions use Encipher here so that the pads match, and all 32 positions
            // advance the state even for a short tail.
            const uint8_t pad = state.Encipher(feedback[k]);
            if (whole + k < size)
                bytes[whole + k] ^= pad;
            feedback[k] ^= pad;
        }
    }
    state.Store(FUser.data());
}

void TSapphire::EncodeBuffer(void* data, int32_t size) { Run_Buffer<true>(data, size); }

void TSapphire::DecodeBuffer(void* data, int32_t size) { Run_Buffer<false>(data, size); }
