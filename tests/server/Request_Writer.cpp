/*
 * Builds request documents on top of TqXML_Processor, writing into its Write_XML_MS stream. The
 * constructor writes the batch header, and each Request element stays open until End_Request
 * closes it. Inside a Wheres_Group, where_open_ tracks a pending Where, so the next Where or
 * Close_Wheres closes it first. Numbers travel as 10-byte Extended images pushed as buffers.
 * Document() copies the bytes written so far, and Sealed() compresses and encodes such a copy with
 * a key.
 */
#include "server/Request_Writer.h"

#include "net/TqMemoryStream.h"
#include "platform/Text.h"
#include "server/Row_Fields.h"
#include "server/storage/TqRow_Codec.h"

// Sizes the string to Extended_Size and lets Extended_To_Bytes fill it in place.
std::string Extended_Bytes(Extended value)
{
    std::string bytes(Extended_Size, '\0');
    Extended_To_Bytes(value, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

Request_Writer::Request_Writer(const std::u16string& user) : TqXML_Processor(nullptr)
{
    // Every document starts with UserName and a local time offset of "0" before any Request.
    Begin_Document("UTF-8", true, false);
    Add_Element("UserName", user);
    Add_Element("User_Local_Time_Offset", u"0");
}

// Leaves the Request element open; End_Request must follow. index_ counts per writer from 0, so
// the first request of every document has Index "0". With an empty table no onTable element is
// written.
void Request_Writer::Request(const std::u16string& command, const std::u16string& table, const std::u16string& attrib)
{
    Open_Element("Request");
    Add_Element("Index", Integer_Text(index_++));
    Add_Element("Command", command);
    if (!table.empty()) {
        std::vector<TqXML_Argument> arguments;
        if (!attrib.empty())
            arguments.push_back({"Storage_Attrib", attrib});
        Add_Element("onTable", table, arguments);
    }
}

void Request_Writer::Text(const std::string& tag, const std::u16string& text) { Add_Element(tag, text); }

void Request_Writer::Number(const std::string& tag, Extended value)
{
    const std::string bytes = Extended_Bytes(value);
    Push_Buffer(tag, bytes.data(), uint32_t(bytes.size()));
}

// All names go into one Select element, one line each via Add_Line. An empty list gives an empty
// Select.
void Request_Writer::Select(const std::vector<std::u16string>& fields)
{
    std::u16string text;
    for (const std::u16string& field : fields)
        Add_Line(field, text);
    Add_Element("Select", text);
}

// The rows are encoded straight into Write_XML_MS between a "Data" stream header and its footer.
// They carry only the fields Row_Fields picks for the table.
void Request_Writer::Rows(const std::u16string& table, const std::vector<TqServer_Row>& rows,
                          const std::vector<std::u16string>& fields)
{
    Push_Stream_Header("Data");
    TqRow_Codec(Row_Fields(table, fields)).Encode(rows, *Write_XML_MS);
    Push_Stream_Footer();
}

void Request_Writer::Open_Wheres() { Open_Element("Wheres_Group"); }

// Does nothing when no Where is open, so Where and Close_Wheres can both call it unconditionally.
void Request_Writer::Close_Where()
{
    if (where_open_)
        Close_Element("");
    where_open_ = false;
}

void Request_Writer::Where(const std::u16string& field, const std::string& gate,
                           const std::vector<std::u16string>& texts)
{
    Close_Where();
    Open_Element("Where");
    where_open_ = true;
    std::vector<TqXML_Argument> arguments;
    // An empty or "AND" gate writes no LogicGate argument, leaving AND as the implicit gate.
    if (!gate.empty() && gate != "AND")
        arguments.push_back({"LogicGate", std::u16string(gate.begin(), gate.end())});
    Add_Element("onField", field, arguments);
    for (const std::u16string& text : texts)
        Add_Element("SameVal", text);
}

void Request_Writer::Where(const std::u16string& field, const std::string& gate, const std::vector<Extended>& numbers,
                           int custom_type)
{
    Close_Where();
    Open_Element("Where");
    where_open_ = true;
    std::vector<TqXML_Argument> arguments;
    // A custom type forces LogicGate to be written even when the gate is empty. For example, gate
    // "" with custom_type 3 gives LogicGate="" followed by Custom_Type="3".
    if ((!gate.empty() && gate != "AND") || custom_type >= 0)
        arguments.push_back({"LogicGate", std::u16string(gate.begin(), gate.end())});
    if (custom_type >= 0)
        arguments.push_back({"Custom_Type", Integer_Text(custom_type)});
    Add_Element("onField", field, arguments);
    for (Extended value : numbers)
        Number("SameVal", value);
}

// Closes a pending Where before the group. Open_Wheres followed directly by Close_Wheres yields an
// empty group.
void Request_Writer::Close_Wheres()
{
    Close_Where();
    Close_Element("Wheres_Group");
}

void Request_Writer::End_Request() { Close_Element(""); }

std::string Request_Writer::Document() const
{
    // Copies the stream's whole contents without changing it, so it can be called again after more
    // elements are added.
    return std::string(reinterpret_cast<const char*>(Write_XML_MS->Memory()), size_t(Write_XML_MS->Size()));
}

std::string Request_Writer::Sealed(const std::u16string& key)
{
    // Works on a separate stream, so the writer's own document stays plain. It compresses first
    // and encodes second.
    TqMemoryStream stream;
    const std::string document = Document();
    stream.Write(document.data(), uint32_t(document.size()));
    stream.Compress(4);
    stream.Encode(key);
    return std::string(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}
