/*
 * Parses a record document in place from the processor's read stream, one byte at a time, through
 * three states: between elements, inside a start tag, and inside an element's text. Run resets the
 * processor's parse fields and skips a leading declaration, which may set the code page. It then
 * hands each byte to the handler for the current state until the end of the document or a failure.
 * Elements reach the processor as callbacks: a text element when its end tag follows its text, an
 * opening when a child tag appears in its text, a closing on an end tag between elements, and a
 * stream element whose content, sized by a Stream_Bytes first attribute, is jumped over. Before
 * each callback the stream is set just past what was read; after it the data pointer is reread and
 * the stop flag checked.
 */
#include "client/TqXML_Parser.h"

#include "client/TqXML_Processor.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cstring>

namespace {

// End tags and the tag after binary content must end at or after this offset: a real document
// starts with its declaration, so anything closing earlier is garbage.
constexpr int64_t Min_End_Tag_Offset = 20;
// How far after "<?xml" the declaration's end and its encoding are looked for.
constexpr int64_t Declaration_Reach = 500;
constexpr int64_t Encoding_Reach = 100;

// Only the first attribute is checked for this name; when it matches, the element's content is
// binary and its length is that attribute's value.
constexpr std::string_view Stream_Bytes_Name = "Stream_Bytes";
constexpr std::string_view Cdata_Open = "<![CDATA[";
constexpr std::string_view Cdata_Close = "]]>";

uint8_t Lower(uint8_t c)
{
    // ASCII only; bytes outside A-Z, including those of multi-byte characters, compare unchanged.
    return c >= 'A' && c <= 'Z' ? uint8_t(c + ('a' - 'A')) : c;
}

// The byte count of a binary element: the whole-number part of a decimal number. Anything that
// is not a non-negative number that fits in 32 bits gives -1.
int64_t Stream_Byte_Count(std::string_view value)
{
    // For example " +12.50 " trims to "12.50", reads 12, skips ".50" and gives 12; "1e3", "-5" and
    // "." give -1 because a byte is left over or no digit comes first.
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    int64_t count = 0;
    size_t i = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        count = count * 10 + (value[i] - '0');
        // Checked after each digit, so count is at most INT32_MAX before the next multiply and the
        // int64 never overflows.
        if (count > INT32_MAX)
            return -1;
    }
    if (i == 0)
        return -1;
    if (i < value.size() && value[i] == '.')
        for (++i; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        }
    return i == value.size() ? count : -1;
}

}  // namespace

TqXML_Parser::TqXML_Parser(TqXML_Processor& processor) : owner(processor) {}

bool TqXML_Parser::Run()
{
    // Used unless the declaration names an encoding; reset on every run because the processor may
    // parse again.
    owner._8Bit_CodePage = 65001;
    owner.Tree_Level = 0;
    owner.Stop_Decoding = false;
    owner.Parse_Problem.clear();
    owner.Read_XML_MS->SetPosition(0);
    Refresh();
    Reset();
    if (!Skip_Declaration())
        return false;
    bool ok = true;
    while (ok && pos < size) {
        // The byte is consumed before dispatch, so each handler sees pos one past c; handlers that
        // jump set pos to the next byte to be read, usually a "<".
        uint8_t c = data[pos++];
        switch (state) {
        case State::Between_Elements: ok = Between_Elements(c); break;
        case State::In_Start_Tag: ok = In_Start_Tag(c); break;
        case State::In_Text: ok = In_Text(c); break;
        }
    }
    if (ok)
        owner.Read_XML_MS->SetPosition(std::min(pos, size));
    return ok;
}

void TqXML_Parser::Refresh()
{
    data = owner.Read_XML_MS->Memory();
    size = data ? owner.Read_XML_MS->GetSize() : 0;
}

void TqXML_Parser::Reset()
{
    state = State::Between_Elements;
    part = Tag_Part::Name;
    quote = 0;
    tag.clear();
    text.clear();
    // Only slots filled since the last reset are cleared; slots past touched are already empty.
    for (size_t i = 0; i < touched; ++i) {
        raw[i].name.clear();
        raw[i].value.clear();
    }
    count = 0;
    touched = 0;
}

// The declaration, when the document starts with one (only bytes that the parser skips anyway may
// come before it), sets the code page; parsing goes on right after its "?>".
bool TqXML_Parser::Skip_Declaration()
{
    const void* first = size > 0 ? std::memchr(data, '<', size_t(size)) : nullptr;
    if (!first)
        return true;
    int64_t start = static_cast<const uint8_t*>(first) - data;
    // The window ends at start + 4, so the five bytes can only match right at the first "<".
    if (Find_No_Case("<?xml", start, start + 4) != start)
        return true;
    int64_t end = Find("?>", start, start + Declaration_Reach);
    // A "<?xml" with no "?>" within Declaration_Reach bytes fails the whole parse.
    if (end < 0)
        return false;
    int64_t encoding = Find_No_Case("encoding", start, std::min(start + Encoding_Reach, end - 1));
    if (encoding >= 0) {
        // Ten bytes past the keyword skip "encoding" and the "=" and quote after it: for
        // encoding="utf-8" found at offset 40, the name starts at 50 and ends at the next quote.
        int64_t name_start = std::min(encoding + 10, end);
        int64_t name_end = Find("\"", name_start, end - 1);
        if (name_end < 0)
            name_end = end;
        std::string_view name(reinterpret_cast<const char*>(data) + name_start, size_t(name_end - name_start));
        // An encoding the processor does not recognise gives code page 0.
        if (!name.empty())
            owner._8Bit_CodePage = TqXML_Processor::Encoding_Code_Page(name);
    }
    pos = end + 2;
    return true;
}

bool TqXML_Parser::Between_Elements(uint8_t c)
{
    if (c != '<') {
        // Bytes between elements are skipped in one jump to the next "<", or to the end when there
        // is none.
        const void* next = std::memchr(data + pos, '<', size_t(size - pos));
        pos = next ? static_cast<const uint8_t*>(next) - data : size;
        return true;
    }
    if (pos >= size)
        return true;
    if (data[pos] == '/') {
        ++pos;
        // An end tag met here closes a container; a text element's end tag is consumed in In_Text.
        return Skip_End_Tag() && Container_Ends();
    }
    // The byte after "<" is not consumed; the next iteration gives it to In_Tag_Name.
    state = State::In_Start_Tag;
    return true;
}

bool TqXML_Parser::In_Start_Tag(uint8_t c)
{
    bool empty_attribute_name = count == 0 || count > TqXML_Max_Arguments || raw[count - 1].name.empty();
    // A "/" ends the element only after a tag name or between attributes; inside a value or
    // part-way through an attribute name it is kept as an ordinary byte.
    if (c == '/' && ((part == Tag_Part::Name && !tag.empty()) ||
                     (part == Tag_Part::Attribute_Name && empty_attribute_name))) {
        if (pos >= size || data[pos] != '>')
            return false;
        ++pos;
        return Text_Element_Ends();  // no text was read inside the start tag
    }
    if (c == '>')
        return End_Of_Start_Tag();
    switch (part) {
    case Tag_Part::Name: return In_Tag_Name(c);
    case Tag_Part::Attribute_Name: return In_Attribute_Name(c);
    case Tag_Part::Attribute_Value: return In_Attribute_Value(c);
    }
    return false;
}

bool TqXML_Parser::In_Tag_Name(uint8_t c)
{
    // Control bytes and a stray "<" are dropped from names, and spaces before the name are
    // ignored.
    if (c < 0x20 || c == '<' || (c == ' ' && tag.empty()))
        return true;
    if (c == ' ') {
        // The first attribute, in slot 0, is now being read.
        part = Tag_Part::Attribute_Name;
        count = 1;
        return true;
    }
    tag.push_back(char(c));
    return Fits(tag.size());
}

bool TqXML_Parser::In_Attribute_Name(uint8_t c)
{
    if (c == ' ')
        return true;
    // Once the last slot's value closes, count passes the maximum; a further attribute byte then
    // fails here, while spaces and ">" still pass.
    if (count > TqXML_Max_Arguments)
        return false;  // more attributes than the parser holds
    touched = std::max(touched, count);
    if (c != '=') {
        raw[count - 1].name.push_back(char(c));
        return Fits(raw[count - 1].name.size());
    }
    // The quote must follow "=" directly; it is stored so the other quote kind may appear inside
    // the value.
    if (pos >= size || (data[pos] != '"' && data[pos] != '\''))
        return false;
    quote = data[pos++];
    part = Tag_Part::Attribute_Value;
    return true;
}

bool TqXML_Parser::In_Attribute_Value(uint8_t c)
{
    if (c == quote) {
        // count now names the next slot, so after n attributes it is n + 1.
        ++count;
        part = Tag_Part::Attribute_Name;
        return true;
    }
    raw[count - 1].value.push_back(char(c));
    return Fits(raw[count - 1].value.size());
}

bool TqXML_Parser::End_Of_Start_Tag()
{
    if (tag.empty())
        return false;
    state = State::In_Text;
    if (raw[0].name == Stream_Bytes_Name)
        return Binary_Element();
    return true;
}

// The content is not read: its end is checked, the consumer gets the stream at its first byte,
// and parsing resumes at the end tag behind it.
bool TqXML_Parser::Binary_Element()
{
    const int64_t start = pos;
    const int64_t bytes = Stream_Byte_Count(raw[0].value);
    // The content must leave room for "</": with size 100 and content starting at 50, at most 48
    // bytes, the "<" then at 98 and the "/" at 99.
    if (bytes < 0 || bytes > size - start - 2)
        return false;
    if (data[start + bytes] != '<' || data[start + bytes + 1] != '/')
        return false;
    if (bytes > 0) {
        owner.Read_XML_MS->SetPosition(start);
        owner.On_Stream_Element(tag, *owner.Read_XML_MS, owner.Stop_Decoding, int32_t(bytes));
        Refresh();
        if (owner.Stop_Decoding)
            return false;
    }
    // Reset returns to Between_Elements, so a binary element yields neither On_Element nor
    // On_Close_Element.
    Reset();
    int64_t close = Find(">", start + bytes + 2);
    if (close < Min_End_Tag_Offset)
        return false;
    pos = close + 1;
    return true;
}

// After "</": the tag name is not checked, only where the tag ends.
bool TqXML_Parser::Skip_End_Tag()
{
    int64_t close = Find(">", pos);
    if (close < Min_End_Tag_Offset)
        return false;
    pos = close + 1;
    return true;
}

bool TqXML_Parser::In_Text(uint8_t c)
{
    if (c != '<') {
        const void* next = std::memchr(data + pos, '<', size_t(size - pos));
        int64_t end = next ? static_cast<const uint8_t*>(next) - data : size;
        // c was consumed at pos - 1, so the run starts there: with c at 10 and the next "<" at 14,
        // bytes 10 to 13 are appended and pos moves to 14.
        const size_t length = size_t(end - pos + 1);
        if (!Fits(text.size() + length))
            return false;
        text.append(reinterpret_cast<const char*>(data) + pos - 1, length);
        pos = end;
        return true;
    }
    if (pos >= size)
        return true;  // the document ends inside the element
    // The "<" is already consumed, so the match is against the rest of the opener.
    if (Next_Is(Cdata_Open.substr(1)))
        return Cdata_Section();
    if (data[pos] == '/') {
        ++pos;
        return Skip_End_Tag() && Text_Element_Ends();
    }
    // Any other "<" inside text starts a child, making this element a container.
    return Container_Starts();
}

bool TqXML_Parser::Cdata_Section()
{
    int64_t content = pos + int64_t(Cdata_Open.size()) - 1;
    int64_t close = Find(Cdata_Close, content);
    if (close < 0)
        return false;
    if (!Fits(text.size() + size_t(close - content)))
        return false;
    text.append(reinterpret_cast<const char*>(data) + content, size_t(close - content));
    pos = close + int64_t(Cdata_Close.size());
    return true;
}

bool TqXML_Parser::Text_Element_Ends()
{
    const TqXML_Arguments& converted_arguments = Converted_Arguments();
    std::u16string value = owner.Unescape_Text(text);
    // The callback finds the stream just past the end tag.
    owner.Read_XML_MS->SetPosition(pos);
    owner.On_Element(tag, value, owner.Stop_Decoding, converted_arguments);
    if (Stopped())
        return false;
    Reset();
    return true;
}

// The element whose text was being read turned out to hold a child: its text is dropped and the
// byte after "<" starts the child's name.
bool TqXML_Parser::Container_Starts()
{
    const TqXML_Arguments& converted_arguments = Converted_Arguments();
    // pos is at the child's first name byte, which the next iteration gives to In_Tag_Name.
    owner.Read_XML_MS->SetPosition(pos);
    // Unlike On_Element, this callback gets the tag converted from the code page.
    owner.On_Open_Element(From_Code_Page(tag, owner._8Bit_CodePage), converted_arguments);
    if (Stopped())
        return false;
    Reset();
    state = State::In_Start_Tag;
    return true;
}

bool TqXML_Parser::Container_Ends()
{
    owner.Read_XML_MS->SetPosition(pos);
    owner.On_Close_Element();
    if (Stopped())
        return false;
    Reset();
    return true;
}

bool TqXML_Parser::Fits(size_t length)
{
    if (int64_t(length) <= owner.Max_Text_Bytes)
        return true;
    owner.Parse_Problem = "a text of the document is longer than " + std::to_string(owner.Max_Text_Bytes) + " bytes";
    return false;
}

const TqXML_Arguments& TqXML_Parser::Converted_Arguments()
{
    // Running to the larger count also empties slots the previous element filled: after elements
    // with three attributes and then one, slots 1 and 2 are copied from their cleared raw entries.
    for (size_t i = 0; i < std::max(touched, converted); ++i) {
        arguments[i].Arg_Name = raw[i].name;
        arguments[i].Arg_Value = owner.Unescape_Text(raw[i].value);
    }
    converted = touched;
    return arguments;
}

// A callback may have asked to stop, or changed the document under the parser.
bool TqXML_Parser::Stopped()
{
    Refresh();
    return owner.Stop_Decoding;
}

int64_t TqXML_Parser::Find(std::string_view pattern, int64_t from, int64_t last) const
{
    from = std::max<int64_t>(from, 0);
    // An empty document or from past last gives -1.
    last = std::min(last, size - 1);
    if (from > last)
        return -1;
    std::string_view window(reinterpret_cast<const char*>(data) + from, size_t(last - from + 1));
    size_t found = window.find(pattern);
    return found == std::string_view::npos ? -1 : from + int64_t(found);
}

int64_t TqXML_Parser::Find_No_Case(std::string_view pattern, int64_t from, int64_t last) const
{
    from = std::max<int64_t>(from, 0);
    last = std::min(last, size - 1);
    const int64_t length = int64_t(pattern.size());
    for (int64_t at = from; at + length - 1 <= last; ++at) {
        int64_t i = 0;
        while (i < length && Lower(data[at + i]) == Lower(uint8_t(pattern[size_t(i)])))
            ++i;
        if (i == length)
            return at;
    }
    return -1;
}

bool TqXML_Parser::Next_Is(std::string_view bytes) const
{
    // The length check comes first so memcmp never reads past the document.
    return size - pos >= int64_t(bytes.size()) &&
           std::memcmp(data + pos, bytes.data(), bytes.size()) == 0;
}
