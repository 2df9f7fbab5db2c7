/*
 * Passes the generic stream interface through to the owning TqStream. Read, Write and the size
 * calls go straight to Owner, and Seek turns an offset and an origin into an absolute position for
 * Owner's SetPosition.
 */
#include "net/TqGenericStreamAdapter.h"

#include "net/TqStream.h"

uint32_t TqGenericStreamAdapter::Read(void* buffer, uint32_t count) { return Owner->Read(buffer, count); }

uint32_t TqGenericStreamAdapter::Write(const void* buffer, uint32_t count)
{
    return Owner->Write(buffer, count);
}

int64_t TqGenericStreamAdapter::Seek(int64_t offset, uint16_t origin)
{
    // An offset of -4 from the end of a 100-byte stream asks for position 96. Owner's SetPosition
    // decides what happens to a position out of range.
    switch (origin) {
    case qe_Seek_Beginning:
        Owner->SetPosition(offset);
        break;
    case qe_Seek_Current:
        Owner->SetPosition(Owner->GetPosition() + offset);
        break;
    case qe_Seek_End:
        Owner->SetPosition(Owner->GetSize() + offset);
        break;
    default:
        break;
    }
    // The position is read back from Owner, so any clamping by SetPosition shows in the result.
    return Owner->GetPosition();
}

int32_t TqGenericStreamAdapter::Seek(int32_t offset, uint16_t origin)
{
    // Runs the 64-bit form and narrows its result to 32 bits.
    return int32_t(Seek(int64_t(offset), origin));
}

int64_t TqGenericStreamAdapter::GetSize() { return Owner->GetSize(); }

void TqGenericStreamAdapter::SetSize(int64_t size) { Owner->SetSize(size); }
