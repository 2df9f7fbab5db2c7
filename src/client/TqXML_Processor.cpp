#include "client/TqXML_Processor.h"

#include "client/TqXML_Parser.h"
#include "platform/Unicode.h"

#include <cstdio>

namespace {

constexpr std::string_view Crlf = "\r\n";
constexpr std::string_view Indent_Step = "  ";
constexpr std::string_view Short_Closing_Tag = "</>";
// The header of a binary element ends with the ten-digit count, the quote and ">".
constexpr std::string_view Open_Count = "0000000000";
constexpr int32_t Count_Back_Offset = 12;

struct Entity {
    std::u16string_view name;
    char16_t character;
};
// "&amp;" before "lt;" or "gt;" reads as "<" or ">": the peers replace the entities one kind after
// another, amp before lt and gt, and documents rely on it.
constexpr Entity Entities[] = {{u"quot;", u'"'}, {u"apos;", u'\''}, {u"lt;", u'<'}, {u"gt;", u'>'}};
constexpr std::u16string_view Amp = u"amp;";

// The character an entity at text[at] (just after its "&") stands for, and how many code units it
// takes; 0 when none starts there.
size_t Entity_At(std::u16string_view text, size_t at, char16_t& character)
{
    const std::u16string_view rest = text.substr(at);
    for (const Entity& entity : Entities)
        if (rest.starts_with(entity.name)) {
            character = entity.character;
            return entity.name.size();
        }
    if (!rest.starts_with(Amp))
        return 0;
    character = u'&';
    for (const Entity& entity : {Entities[2], Entities[3]})
        if (rest.substr(Amp.size()).starts_with(entity.name)) {
            character = entity.character;
            return Amp.size() + entity.name.size();
        }
    return Amp.size();
}

std::string Stream_Header(const std::string& entry_spaces, const std::string& tag, std::string_view count)
{
    std::string header = entry_spaces;
    header += '<';
    header += tag;
    header += " Stream_Bytes=\"";
    header += count;
    header += "\">";
    return header;
}

}  // namespace

TqXML_Processor::TqXML_Processor(TComponent* owner)
    : TComponent(owner),
      Read_XML_MS(std::make_unique<TqMemoryStream>()),
      Write_XML_MS(std::make_unique<TqMemoryStream>())
{
}

TqXML_Processor::~TqXML_Processor() = default;

uint32_t TqXML_Processor::Encoding_Code_Page(std::string_view Encoding)
{
    if (Encoding.empty())
        return 0;
    uint32_t code_page = Code_Page_Of(Utf8_To_Wide(Encoding));
    return To_Code_Page(u"A", code_page).empty() ? 0 : code_page;
}

bool TqXML_Processor::Begin_Document(const std::string& Encoding, bool Short_Closing, bool No_Declaration)
{
    Write_XML_MS->Clear();
    _8Bit_CodePage = Encoding_Code_Page(Encoding);
    Short_Closing_Tags = Short_Closing;
    Entry_Spaces.clear();
    // A header left open belongs to the document just dropped.
    Last_Stream_Header_Position_In_Write_XML_Ms = 0;
    if (No_Declaration)
        return true;
    if (Encoding.empty())
        return Write_Bytes("<?xml version=\"1.0\"?>\r\n");
    return Write_Bytes("<?xml version=\"1.0\" encoding=\"" + Encoding + "\"?>\r\n");
}

bool TqXML_Processor::Open_Element(const std::string& TagName)
{
    bool written = Write_Bytes(Entry_Spaces + "<" + TagName + ">" + std::string(Crlf));
    Entry_Spaces += Indent_Step;
    return written;
}

bool TqXML_Processor::Close_Element(const std::string& TagName)
{
    if (Entry_Spaces.size() >= Indent_Step.size())
        Entry_Spaces.resize(Entry_Spaces.size() - Indent_Step.size());
    return Write_Bytes(Entry_Spaces + "</" + TagName + ">" + std::string(Crlf));
}

bool TqXML_Processor::Add_Element(const std::string& TagName, std::u16string_view Text,
                                  const std::vector<TqXML_Argument>& Arguments)
{
    if (TagName.empty())
        return true;
    return Write_Bytes(Start_Tag(TagName, Arguments) + Escape_Text(Text) + End_Tag(TagName) + std::string(Crlf));
}

// The value travels as the hexadecimal digits of its 10-byte memory image, in memory order.
bool TqXML_Processor::Add_Number_Element(const std::string& TagName, Extended Value)
{
    if (TagName.empty() || Value == 0)
        return true;
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    uint8_t bytes[Extended_Size];
    Extended_To_Bytes(Value, bytes);
    std::u16string text;
    for (uint8_t byte : bytes) {
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    return Add_Element(TagName, text);
}

bool TqXML_Processor::Add_Text_Element(const std::string& TagName, std::u16string_view Text)
{
    if (TagName.empty() || Text.empty())
        return true;
    return Add_Element(TagName, Text);
}

bool TqXML_Processor::Push_Buffer(const std::string& TagName, const void* Buffer, uint32_t SizeInBytes)
{
    if (SizeInBytes == 0)
        return true;
    if (!Buffer)
        return false;
    return Write_Bytes(Stream_Header(Entry_Spaces, TagName, std::to_string(SizeInBytes))) &&
           Write_XML_MS->Write(Buffer, SizeInBytes) == SizeInBytes &&
           Write_Bytes(std::string(Short_Closing_Tag) + std::string(Crlf));
}

bool TqXML_Processor::Push_Stream_Header(const std::string& TagName)
{
    Last_Stream_Header_Position_In_Write_XML_Ms = 0;
    if (!Write_Bytes(Stream_Header(Entry_Spaces, TagName, Open_Count)))
        return false;
    int64_t after_header = Write_XML_MS->GetPosition();
    if (after_header > INT32_MAX)
        return false;
    Last_Stream_Header_Position_In_Write_XML_Ms = int32_t(after_header);
    return true;
}

// Patches the open header's count with the bytes written since, then closes the element.
bool TqXML_Processor::Push_Stream_Footer()
{
    const int64_t header_end = Last_Stream_Header_Position_In_Write_XML_Ms;
    if (header_end == 0)
        return true;
    Last_Stream_Header_Position_In_Write_XML_Ms = 0;
    const int64_t end = Write_XML_MS->GetPosition();
    // The caller moved back into the header, or the document was cleared under it.
    if (header_end < Count_Back_Offset || end < header_end || header_end > Write_XML_MS->GetSize())
        return false;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(end - header_end));
    Write_XML_MS->SetPosition(header_end - Count_Back_Offset);
    bool patched = Write_Bytes(std::string_view(digits, Open_Count.size()));
    Write_XML_MS->SetPosition(end);
    return patched && Write_Bytes(std::string(Short_Closing_Tag) + std::string(Crlf));
}

void TqXML_Processor::On_Open_Element(const std::u16string& /*TagName*/, const TqXML_Arguments& /*Arguments*/)
{
    if (Tree_Level < 255)
        ++Tree_Level;
}

void TqXML_Processor::On_Close_Element()
{
    if (Tree_Level > 0)
        --Tree_Level;
}

void TqXML_Processor::On_Element(const std::string& /*TagName*/, const std::u16string& /*Text*/, bool& /*Stop*/,
                                 const TqXML_Arguments& /*Arguments*/)
{
}

void TqXML_Processor::On_Stream_Element(const std::string& /*TagName*/, TqStream& /*Stream*/, bool& /*Stop*/,
                                        int32_t /*SizeInBytes*/)
{
}

bool TqXML_Processor::Parse_Document()
{
    try {
        TqXML_Parser parser(*this);
        return parser.Run();
    } catch (...) {
        return false;
    }
}

// Quotes and angle brackets become entities; the ampersand and the apostrophe stay as they are,
// which is what the peers expect.
std::string TqXML_Processor::Escape_Text(std::u16string_view Text) const
{
    std::u16string escaped;
    escaped.reserve(Text.size());
    for (char16_t c : Text) {
        switch (c) {
        case u'"': escaped += u"&quot;"; break;
        case u'<': escaped += u"&lt;"; break;
        case u'>': escaped += u"&gt;"; break;
        default: escaped += c; break;
        }
    }
    return To_Code_Page(escaped, _8Bit_CodePage);
}

// One pass over the text, whatever it holds: each entity is read where it starts.
std::u16string TqXML_Processor::Unescape_Text(std::string_view Bytes) const
{
    std::u16string text = From_Code_Page(Bytes, _8Bit_CodePage);
    size_t at = text.find(u'&');
    if (at == std::u16string::npos)
        return text;
    size_t to = at;
    while (at < text.size()) {
        char16_t c = text[at++];
        if (c == u'&')
            at += Entity_At(text, at, c);
        text[to++] = c;
    }
    text.resize(to);
    return text;
}

bool TqXML_Processor::Write_Bytes(std::string_view Bytes)
{
    return Write_XML_MS->Write(Bytes.data(), uint32_t(Bytes.size())) == Bytes.size();
}

std::string TqXML_Processor::Start_Tag(const std::string& TagName, const std::vector<TqXML_Argument>& Arguments) const
{
    std::string tag = Entry_Spaces + "<" + TagName;
    for (const TqXML_Argument& argument : Arguments)
        tag += " " + argument.Arg_Name + "=\"" + Escape_Text(argument.Arg_Value) + "\"";
    return tag + ">";
}

std::string TqXML_Processor::End_Tag(const std::string& TagName) const
{
    return Short_Closing_Tags ? std::string(Short_Closing_Tag) : "</" + TagName + ">";
}
