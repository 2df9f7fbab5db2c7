#pragma once
// Lets code written against the generic stream interface use any TqStream. The adapter does not
// own the stream; the stream owns its adapter (TqStream::Adapter).

#include "net/TqGeneric_Stream.h"

class TqStream;

class TqGenericStreamAdapter final : public TqGeneric_Stream {
public:
    explicit TqGenericStreamAdapter(TqStream* owner) : Owner(owner) {}

    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Write(const void* buffer, uint32_t count) override;
    int64_t Seek(int64_t offset, uint16_t origin) override;
    int32_t Seek(int32_t offset, uint16_t origin) override;
    int64_t GetSize() override;
    void SetSize(int64_t size) override;

    TqStream* const Owner;
};
