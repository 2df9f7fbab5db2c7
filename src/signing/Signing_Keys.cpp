/*
 * Generates, writes and reads the maker's signing key file and converts bytes to and from
 * hexadecimal text. A new key goes first into a private file and then its public half into
 * FILE.pub. Reading takes at most 256 bytes, parses the three lines and checks the halves by
 * signing and verifying a probe. Hex_Text writes small letters and Hex_Bytes reads either case.
 */
#include "signing/Signing_Keys.h"

#include "platform/Fs_Path.h"
#include "signing/Private_File.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Key_Header = "ORV signing key 1";
// The largest key file read: the three lines with room for a line end of two bytes each.
constexpr std::streamsize Max_Key_File = 256;

int Hex_Digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Key_Text(const TqSigning_Key& key)
{
    return std::string(Key_Header) + "\nsecret " + Hex_Text(key.Secret.data(), key.Secret.size()) + "\npublic " +
           Hex_Text(key.Public.data(), key.Public.size()) + "\n";
}

// A trailing "\r" is dropped first. A line without the label yields an empty value, which
// Hex_Bytes refuses because it is not 64 digits long.
std::string_view Value_After(std::string_view line, std::string_view label)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line.substr(0, label.size()) == label ? line.substr(label.size()) : std::string_view();
}

}  // namespace

std::string Hex_Text(const uint8_t* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High nibble first: the byte 0xA5 becomes "a5".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

bool Hex_Bytes(std::string_view text, uint8_t* out, size_t size)
{
    if (text.size() != size * 2)
        return false;
    for (size_t i = 0; i < size; ++i) {
        const int high = Hex_Digit(text[2 * i]), low = Hex_Digit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // For "a5", high is 10 and low is 5, so the byte is 10 * 16 + 5 = 165.
        out[i] = uint8_t(high * 16 + low);
    }
    return true;
}

bool Parse_Public_Key(std::string_view hex, TqEd25519_Public& key)
{
    return Hex_Bytes(hex, key.data(), key.size());
}

bool Write_New_Signing_Key(const fs::path& file, TqSigning_Key& key, std::string& problem)
{
    std::error_code error;
    // A failed existence check falls through. Write_New_Private_File then refuses a file that
    // exists.
    if (fs::exists(file, error)) {
        problem = Utf8_Of_Path(file) + " exists already; a signing key is never replaced";
        return false;
    }
    if (!Ed25519_Generate(key.Secret, key.Public)) {
        problem = "libgcrypt could not make a key";
        return false;
    }
    if (!Write_New_Private_File(file, Key_Text(key))) {
        problem = "cannot write " + Utf8_Of_Path(file);
        return false;
    }
    // The secret key file is already written here. A failure to write the .pub file is reported
    // but leaves the key file in place.
    fs::path pub_file = file;
    pub_file += ".pub";
    std::ofstream pub(pub_file, std::ios::binary | std::ios::trunc);
    pub << Hex_Text(key.Public.data(), key.Public.size()) << "\n";
    if (!pub.good())
        problem = "cannot write " + Utf8_Of_Path(pub_file);
    // Success depends on problem being empty, so callers must pass it in empty.
    return problem.empty();
}

bool Read_Signing_Key(const fs::path& file, TqSigning_Key& key, std::string& problem)
{
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file gives an empty text, which fails the header check below and is
    // reported like a malformed key.
    std::string text(size_t(Max_Key_File), '\0');
    in.read(text.data(), Max_Key_File);
    text.resize(size_t(in.gcount()));
    std::istringstream lines(text);
    std::string header, secret, pub;
    std::getline(lines, header);
    std::getline(lines, secret);
    std::getline(lines, pub);
    // Only the header's "\r" is removed here; Value_After removes it from the other two lines.
    if (!header.empty() && header.back() == '\r')
        header.pop_back();
    TqEd25519_Signature probe{};
    // A read that fills all 256 bytes may have cut a longer file short, so it is refused.
    const bool ok = in.gcount() < Max_Key_File && header == Key_Header &&
                    Hex_Bytes(Value_After(secret, "secret "), key.Secret.data(), key.Secret.size()) &&
                    Parse_Public_Key(Value_After(pub, "public "), key.Public) &&
                    // The two halves must belong together, or every signature would be refused.
                    Ed25519_Sign(key.Secret, Key_Header, probe) && Ed25519_Verify(key.Public, Key_Header, probe);
    if (!ok)
        problem = Utf8_Of_Path(file) + " is not a signing key of orv-server keygen";
    return ok;
}
