/*
 * Reads and writes the profile record. A zeroed fixed-size byte array is filled field by field,
 * and the whole stream is then enciphered or deciphered with Profile_Key. Reading builds into a
 * temporary and assigns it to the caller's profile only when every field checks out, so a failed
 * read leaves it unchanged. Any exception becomes false.
 */
#include "client/Connection_Profile.h"

#include "client/Built_In_Identity.h"
#include "net/TqMemoryStream.h"
#include "platform/Unicode.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// The key field follows the folder's length byte and 40 characters: 1 + 40 = 41.
constexpr size_t Key_Field_Offset = 1 + Profile_Max_DB_Folder;
constexpr std::string_view Pin_Marker = "PIN!";
constexpr uint8_t Pin_Version = 1;
constexpr uint8_t Pin_Kind_Spki_Sha256 = 1;
// 98 + 4 = 102 for the version, then 104 for the digest after the version and kind bytes. The
// assert holds because 104 + 32 = 136 is within 230.
constexpr size_t Pin_Version_Offset = Profile_Pin_Offset + Pin_Marker.size();
constexpr size_t Pin_Digest_Offset = Pin_Version_Offset + 2;
static_assert(Pin_Digest_Offset + Profile_Pin_Size <= size_t(Profile_Record_Size));

// A length-prefixed byte string at offset; false when the length byte exceeds the field.
bool Read_Field(const uint8_t* record, size_t offset, size_t max_length, std::u16string& value)
{
    // The length comes from one byte, so it can be up to 255; checking it against the field limit
    // keeps the read inside the field.
    size_t length = record[offset];
    if (length > max_length)
        return false;
    value = From_Ansi(std::string_view(reinterpret_cast<const char*>(record + offset + 1), length));
    return true;
}

bool Write_Field(uint8_t* record, size_t offset, size_t max_length, const std::u16string& value)
{
    // Converts first, so the limit counts code-page bytes, not UTF-16 units. An empty value is
    // refused, so a written field never has length 0.
    std::string bytes = To_Ansi(value);
    if (bytes.empty() || bytes.size() > max_length)
        return false;
    record[offset] = uint8_t(bytes.size());
    std::copy(bytes.begin(), bytes.end(), record + offset + 1);
    return true;
}

// The pin of a record: none without the marker; false for a marker of an unknown version or kind.
bool Read_Pin(const uint8_t* record, std::string& pin)
{
    pin.clear();
    // No marker means no pin, and the read still succeeds.
    if (std::memcmp(record + Profile_Pin_Offset, Pin_Marker.data(), Pin_Marker.size()) != 0)
        return true;
    if (record[Pin_Version_Offset] != Pin_Version || record[Pin_Version_Offset + 1] != Pin_Kind_Spki_Sha256)
        return false;
    pin.assign(reinterpret_cast<const char*>(record + Pin_Digest_Offset), Profile_Pin_Size);
    return true;
}

// Leaves the record's zeros alone when there is no pin.
bool Write_Pin(uint8_t* record, const std::string& pin)
{
    // Without a pin, bytes 98 onward stay zero, as in profiles that have no pin.
    if (pin.empty())
        return true;
    if (pin.size() != Profile_Pin_Size)
        return false;
    std::memcpy(record + Profile_Pin_Offset, Pin_Marker.data(), Pin_Marker.size());
    record[Pin_Version_Offset] = Pin_Version;
    record[Pin_Version_Offset + 1] = Pin_Kind_Spki_Sha256;
    std::memcpy(record + Pin_Digest_Offset, pin.data(), Profile_Pin_Size);
    return true;
}

}  // namespace

bool Read_Connection_Profile_File(const std::u16string& file_name, TqConnection_Profile& profile)
{
    try {
        TqMemoryStream stream;
        // The record array starts zeroed and is read whole from position 0 after deciphering.
        if (!stream.Load_From_File(file_name, false) || stream.Size() < 3 || !stream.Decode(Profile_Key))
            return false;
        std::array<uint8_t, Profile_Record_Size> record{};
        stream.SetPosition(0);
        stream.Read(record.data(), Profile_Record_Size);
        TqConnection_Profile read;
        if (!Read_Field(record.data(), 0, Profile_Max_DB_Folder, read.DB_Folder) ||
            !Read_Field(record.data(), Key_Field_Offset, Profile_Max_Session_Key, read.Session_Key) ||
            !Read_Pin(record.data(), read.Tls_Pin))
            return false;
        // The profile is assigned only after all three checks have passed.
        profile = std::move(read);
        return true;
    } catch (...) {
        return false;
    }
}

bool Write_Connection_Profile_File(const std::u16string& file_name, const TqConnection_Profile& profile)
{
    try {
        std::array<uint8_t, Profile_Record_Size> record{};
        if (!Write_Field(record.data(), 0, Profile_Max_DB_Folder, profile.DB_Folder) ||
            !Write_Field(record.data(), Key_Field_Offset, Profile_Max_Session_Key, profile.Session_Key) ||
            !Write_Pin(record.data(), profile.Tls_Pin))
            return false;
        TqMemoryStream stream;
        // The full record is written first, and the whole stream is then enciphered and saved.
        return stream.Write(record.data(), Profile_Record_Size) == Profile_Record_Size &&
               stream.Encode(Profile_Key) && stream.Save_To_File(file_name, false);
    } catch (...) {
        return false;
    }
}
