// Reading the response: each block names the request it answers with its Index, and its elements
// fill that request's table or file.

#include "client/TqDB_Client.h"

#include "client/Client_Tables.h"
#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "net/TqFileStream.h"
#include "platform/Files.h"
#include "platform/Message_Box.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/Unicode.h"

#include <algorithm>

namespace {

constexpr TDateTime Earliest_File_Time = 100;
constexpr int File_Retry_Attempts = 20;
// A batch file is written beside its target under this suffix and renamed once it is complete.
constexpr std::u16string_view Partial_Suffix = u".Part";

bool Is_Tag(const std::string& tag, std::u16string_view name)
{
    return Same_Text(std::u16string(tag.begin(), tag.end()), name);
}

// A request index: decimal digits only; -1 for anything else.
int64_t Index_Value(const std::u16string& text)
{
    std::u16string digits = Trim_Below(text);
    if (digits.empty() || digits.size() > 9)
        return -1;
    int64_t value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Lines a list text splits into, empty ones included.
size_t Line_Count(std::u16string_view text)
{
    size_t lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
        lines += text[i] == u'\r' || (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'));
    return lines;
}

}  // namespace

bool TqDB_Client::Parse_Response()
{
    Parse_Item_Count = std::max(Item_Index, 0);
    Item_Index = -1;
    return Parse_Document();
}

TqDB_Client_Item* TqDB_Client::Selected_Item()
{
    if (Item_Index < 0 || Item_Index >= Parse_Item_Count)
        return nullptr;
    return &ItemsPos[size_t(Item_Index)];
}

void TqDB_Client::On_Element(const std::string& TagName, const std::u16string& Text, bool& Stop,
                             const TqXML_Arguments& /*Arguments*/)
{
    if (Is_Tag(TagName, u"ERROR")) {
        On_Server_Error(Text, Stop);
        return;
    }
    if (Is_Tag(TagName, u"Your_IP")) {
        Last_Transaction.IP_Reflection = Text;
        return;
    }
    if (Tree_Level != 1)
        return;
    if (Is_Tag(TagName, u"Index")) {
        const int64_t index = Index_Value(Text);
        Item_Index = index >= 0 && index < Parse_Item_Count ? int32_t(index) : -1;
        // A file time belongs to the block that sends it.
        Last_VerifyUpdateUTC_Value = 0;
        // A block for a request that was never queued: the answer does not belong to this batch.
        Stop = Stop || Item_Index < 0;
        return;
    }
    TqDB_Client_Item* item = Selected_Item();
    if (!item)
        return;
    if (Is_Tag(TagName, u"Command")) {
        On_Command(Text, Stop);
    } else if (Is_Tag(TagName, u"Online_Users_List")) {
        // More names than any server has logins: not a list this client holds.
        if (Line_Count(Text) > Default_Max_List_Lines) {
            Publish_Error(u"The online users list holds more than " +
                          Utf8_To_Wide(std::to_string(Default_Max_List_Lines)) + u" lines");
            Error_Msg_Already_Published = true;
            Stop = true;
            return;
        }
        Last_Online_Users_List.Set_Text(Text);
    } else if (Is_Tag(TagName, u"Object_Locked_By")) {
        Last_Transaction.Object_Is_Locked = true;
        Last_Transaction.Object_Is_Locked_By = Text;
        if (!Working_Under_Thread)
            Show_Message(Translate_Text(u"The Object is Locked by") + u" <u>" + Text);
    } else if (Is_Tag(TagName, u"Data_Source")) {
        if (item->Component)
            item->Component->Last_Transaction_DB_Source_ = Text;
    }
}

void TqDB_Client::On_Command(const std::u16string& Text, bool& Stop)
{
    TqDB_Client_Item& item = *Selected_Item();
    if (!Same_Text(Text, item.Command)) {
        Stop = true;
        return;
    }
    TqTable* table = item.Component;
    if (!table)
        return;
    if (Same_Text(item.Command, u"Load") || Same_Text(item.Command, u"Query")) {
        table->Clear();
    } else if (Same_Text(item.Command, u"Delete")) {
        const TqScmTable* schema_table = table->Table();
        if (schema_table && schema_table->StoreOnBigFile)
            table->DeleteRange(0, 0);
        else
            table->Clear();
    }
}

void TqDB_Client::On_Server_Error(const std::u16string& Text, bool& Stop)
{
    Publish_Error(u"[From Server] " + Text);
    Error_Msg_Already_Published = true;
    Stop = true;
}

void TqDB_Client::On_Stream_Element(const std::string& TagName, TqStream& Stream, bool& Stop, int32_t SizeInBytes)
{
    if (Tree_Level != 1)
        return;
    if (Is_Tag(TagName, u"VerifyUpdateUTC")) {
        double value = 0;
        if (SizeInBytes >= int32_t(sizeof value) && Stream.Read(&value, sizeof value) == sizeof value)
            Last_VerifyUpdateUTC_Value = value;
        return;
    }
    TqDB_Client_Item* item = Selected_Item();
    if (!item || !Is_Tag(TagName, u"Data"))
        return;
    if (item->Component) {
        if (!Load_Wire_Rows(*item->Component, Stream, SizeInBytes))
            Stop = true;
    } else if (!item->Item_FileName.empty() && !Receive_File(*item, Stream, SizeInBytes)) {
        Stop = true;
    }
}

// The file is written beside its target and renamed over it only when complete, so a failed write
// never leaves a cut copy in place of a good one.
bool TqDB_Client::Receive_File(TqDB_Client_Item& Item, TqStream& Stream, int32_t Size)
{
    std::u16string folder;
    std::u16string name;
    if (!Item.RenameFileTo.empty()) {
        folder = Folder_Of(Item.RenameFileTo);
        name = File_Name_Of(Item.RenameFileTo);
        if (!folder.empty() && !Force_Folders(folder))
            folder.clear();
    } else {
        folder = Get_DB_FN(Item.Folder, u"");
        name = Item.Item_FileName;
    }
    const std::u16string target = folder + name;
    const std::u16string partial = target + std::u16string(Partial_Suffix);
    int64_t written = 0;
    if (!folder.empty() && !name.empty()) {
        std::unique_ptr<TqFileStream> file;
        if (OpenFileStream(partial, 2, file))
            written = file->CopyFrom(Stream, Size, false);
    }
    if (written < Size || !Rename_File(partial, target, File_Retry_Attempts)) {
        Delete_File(partial);
        Error_Msg_Already_Published = true;
        Publish_Error(u"Failed to write file to disk (" + folder + name + u")");
        return false;
    }
    if (Last_VerifyUpdateUTC_Value > Earliest_File_Time)
        Set_File_Write_Time_UTC(target, Last_VerifyUpdateUTC_Value);
    return true;
}
