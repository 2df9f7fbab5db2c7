#pragma once
// The Sapphire II byte-wise stream cipher, run in 32-byte blocks with a feedback register and keyed
// from a text key through Base64. The key schedule adds each key byte to the running sum itself
// (rsum += key byte), where the published one looks the sum up in the cards first; every peer of this
// system uses this schedule.

#include <array>
#include <cstdint>
#include <span>
#include <string>

class TSapphire {
public:
    static constexpr int32_t FKeySize = 1024;   // longest key used, in Base64 characters
    static constexpr int32_t FBufSize = 32;     // block size
    static constexpr int32_t FUserSize = 522;   // state area: 261 live bytes and their saved copy

    enum Flag_Index : int { HasHashKey = 0, Initialized = 1 };

    TSapphire();
    virtual ~TSapphire();
    TSapphire(const TSapphire&) = delete;
    TSapphire& operator=(const TSapphire&) = delete;

    virtual void SetFlag(int index, bool value);
    // Installs the initial vector (32 bytes), or derives it from the key stream when none is given.
    virtual void InitEnd(const void* ivector);

    bool Has_Flag(int index) const { return (FFlags >> index) & 1u; }
    // The live state: rotor, ratchet, avalanche, last plain byte, last cipher byte, the 256 cards.
    static constexpr int32_t Live_State_Size = 261;
    std::span<const uint8_t, Live_State_Size> Live_State() const
    {
        return std::span<const uint8_t, Live_State_Size>(FUser.data(), Live_State_Size);
    }

    // Wipes the key material and clears both flags.
    void Protect();
    // Keys the cipher from Key's bytes (Base64-encoded, first 1,024 characters) and sets HasHashKey.
    void InitKey(const std::string& key, const void* ivector = nullptr);
    // Keys the cipher from Size bytes of Key (clamped to 0..1,024; 0 gives the fixed hash start).
    void Init(const uint8_t* key, int32_t size, const void* ivector = nullptr);
    // Rewinds to the state right after Init.
    void Done();

    // Encipher or decipher Size bytes in place, continuing the key stream; nothing unless Initialized.
    void EncodeBuffer(void* data, int32_t size);
    void DecodeBuffer(void* data, int32_t size);

    // One 32-byte block through the per-byte cipher, without feedback.
    void Encode_Block(uint8_t* block);
    void Decode_Block(uint8_t* block);

private:
    template <bool Encipher>
    void Run_Buffer(void* data, int32_t size);

    // State area: rotor, ratchet, avalanche, last plain byte, last cipher byte, the 256 cards, then
    // a saved copy of those 261 bytes.
    std::array<uint8_t, FBufSize> FBuffer{};
    std::array<uint8_t, FBufSize> FVector{};
    std::array<uint8_t, FBufSize> FFeedback{};
    std::array<uint8_t, FUserSize> FUser{};
    uint32_t FFlags = 0;
};
