/*
 * Builds the client's login message and parses its two enciphered parts on the server. Head and
 * user are written to separate memory streams, each encoded with its own key. The server deciphers
 * the head with the login key and the user part with the session key that belongs to the head's
 * database folder.
 */
#include "client/Login_Exchange.h"

#include "client/Built_In_Identity.h"
#include "net/TqMemoryStream.h"
#include "platform/Unicode.h"

#include <cmath>

namespace {

constexpr size_t Folder_Field_Bytes = 40;
// Ticks per day used to truncate the time, in units of 1e-7 day.
constexpr Extended Ticks_Per_Day = 1e7L;

std::string Content_Of(TqMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

bool Decipher(const std::string& bytes, size_t expected, const std::u16string& key, TqMemoryStream& stream)
{
    // The exact length is checked before decoding, so a short or long part is refused.
    return bytes.size() == expected && stream.Write(bytes.data(), uint32_t(bytes.size())) == bytes.size() &&
           stream.Decode(key);
}

}  // namespace

std::string Build_Login_Exchange(const std::u16string& db_folder, const std::u16string& session_key,
                                 const std::u16string& user_name, TDateTime utc_now)
{
    TqMemoryStream head;
    head.Write_AnsiText(To_Ansi(db_folder), Folder_Field_Bytes, 0);
    // Truncates rather than rounds: 0.123456789 day becomes 0.1234567.
    head.Write_Extended(std::trunc(Extended(utc_now) * Ticks_Per_Day) / Ticks_Per_Day);
    TqMemoryStream user;
    // The name is cut to 50 characters first, so a long name fits its field.
    user.Write_WideText(user_name.substr(0, Login_Max_Name), Login_Max_Name, 0);
    user.Write_WideText(Login_Password_Word, Login_Max_Name, 0);
    // If either part cannot be enciphered, the result is empty and no partial message is built.
    if (!head.Encode(Login_Key) || !user.Encode(session_key))
        return std::string();
    return std::string(Login_Word) + Content_Of(head) + Content_Of(user);
}

bool Read_Login_Head(const std::string& bytes, TqLogin_Head& head)
{
    TqMemoryStream stream;
    if (!Decipher(bytes, Login_Head_Bytes, Login_Key, stream))
        return false;
    // Rewinds after writing, so reading starts at the first deciphered byte.
    stream.SetPosition(0);
    head.DB_Folder = From_Ansi(stream.Read_AnsiText(Folder_Field_Bytes));
    head.Client_UTC = stream.Read_Extended();
    return true;
}

bool Read_Login_User(const std::string& bytes, const std::u16string& session_key, TqLogin_User& user)
{
    TqMemoryStream stream;
    if (!Decipher(bytes, Login_User_Bytes, session_key, stream))
        return false;
    stream.SetPosition(0);
    user.User_Name = stream.Read_WideText(Login_Max_Name);
    user.Password = stream.Read_WideText(Login_Max_Name);
    return true;
}
