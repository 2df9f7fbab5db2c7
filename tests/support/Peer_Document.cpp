/*
 * Turns request bytes back into a flat list of elements, through a parser built on the system's
 * XML processor. It also builds the peer's outgoing bytes: documents written with the same
 * processor, payloads compressed and then enciphered behind "ORV!" and a 4-byte length, and
 * message frames behind "MSG!" with a 2-byte length and checksum. Every lookup goes through Find,
 * which sees only text and binary elements, so open and close records show up only in Outline.
 */
#include "support/Peer_Document.h"

#include "net/TqMemoryStream.h"
#include "platform/Unicode.h"
#include "support/Test_Bytes.h"

namespace {

// Records every parse callback as an element.
class Recording_Parser : public TqXML_Processor {
public:
    std::vector<Peer_Element> elements;

    // Tree_Level is read before the base class handles the open and, for a close, after the base
    // handles it, so whatever the base does to the level for this element shows in neither record.
    void On_Open_Element(const std::u16string& TagName, const TqXML_Arguments& Arguments) override
    {
        elements.push_back({Peer_Element::Open, Tree_Level, Wide_To_Utf8(TagName), {}, Present(Arguments), {}});
        TqXML_Processor::On_Open_Element(TagName, Arguments);
    }
    void On_Close_Element() override
    {
        TqXML_Processor::On_Close_Element();
        elements.push_back({Peer_Element::Close, Tree_Level, {}, {}, {}, {}});
    }
    void On_Element(const std::string& TagName, const std::u16string& Text, bool&,
                    const TqXML_Arguments& Arguments) override
    {
        elements.push_back({Peer_Element::Text_Element, Tree_Level, TagName, Text, Present(Arguments), {}});
    }
    void On_Stream_Element(const std::string& TagName, TqStream& Stream, bool&, int32_t SizeInBytes) override
    {
        // The buffer is sized for SizeInBytes and then cut to what Read returned, so a short
        // stream leaves a shorter Bytes.
        std::string content(size_t(SizeInBytes), '\0');
        content.resize(Stream.Read(content.data(), uint32_t(SizeInBytes)));
        elements.push_back({Peer_Element::Binary, Tree_Level, TagName, {}, {}, content});
    }

private:
    // Only arguments with a name are kept, in their original order.
    static std::vector<TqXML_Argument> Present(const TqXML_Arguments& arguments)
    {
        std::vector<TqXML_Argument> present;
        for (const TqXML_Argument& argument : arguments)
            if (!argument.Arg_Name.empty())
                present.push_back(argument);
        return present;
    }
};

}  // namespace

std::vector<const Peer_Element*> Peer_Document::Find(const std::string& tag) const
{
    std::vector<const Peer_Element*> found;
    for (const Peer_Element& element : Elements)
        if ((element.Kind == Peer_Element::Text_Element || element.Kind == Peer_Element::Binary) && element.Tag == tag)
            found.push_back(&element);
    return found;
}

std::vector<std::u16string> Peer_Document::Texts(const std::string& tag) const
{
    std::vector<std::u16string> texts;
    for (const Peer_Element* element : Find(tag))
        texts.push_back(element->Text);
    return texts;
}

// Searches the found elements in document order and returns the first attribute with that name, so
// an element of that tag that lacks it is passed over for a later one.
std::u16string Peer_Document::Argument(const std::string& tag, const std::string& name) const
{
    for (const Peer_Element* element : Find(tag))
        for (const TqXML_Argument& argument : element->Arguments)
            if (argument.Arg_Name == name)
                return argument.Arg_Value;
    return std::u16string();
}

std::string Peer_Document::Outline() const
{
    std::string outline;
    for (const Peer_Element& element : Elements) {
        // Two spaces per level: a text element Index with text 3 at level 1 gives "  Index=3", and
        // a binary element Data of 5 bytes at level 0 gives "Data#5".
        outline += std::string(size_t(element.Level) * 2, ' ');
        switch (element.Kind) {
        case Peer_Element::Open: outline += "<" + element.Tag + ">"; break;
        case Peer_Element::Close: outline += "</>"; break;
        case Peer_Element::Text_Element: outline += element.Tag + "=" + Wide_To_Utf8(element.Text); break;
        case Peer_Element::Binary: outline += element.Tag + "#" + std::to_string(element.Bytes.size()); break;
        }
        outline += "\n";
    }
    return outline;
}

Peer_Document Parse_Peer_Document(const std::string& bytes)
{
    Recording_Parser parser;
    parser.Read_XML_MS->Write(bytes.data(), uint32_t(bytes.size()));
    Peer_Document document;
    document.Bytes = bytes;
    document.Parsed = parser.Parse_Document();
    // Moved only after Parse_Document has returned, so every callback is in; the elements are kept
    // even when Parsed is false.
    document.Elements = std::move(parser.elements);
    return document;
}

std::string Build_Document(const std::function<void(TqXML_Processor&)>& body)
{
    TqXML_Processor writer;
    writer.Begin_Document("UTF-8", true, false);
    body(writer);
    return Stream_Content(*writer.Write_XML_MS);
}

std::string Response_Payload(const std::string& document, const std::u16string& key)
{
    TqMemoryStream stream;
    stream.Write(document.data(), uint32_t(document.size()));
    stream.Compress(4);
    stream.Encode(key);
    return Stream_Content(stream);
}

std::string Response_Frame(const std::string& document, const std::u16string& key)
{
    const std::string payload = Response_Payload(document, key);
    const auto length = uint32_t(payload.size());
    // The length is copied in the machine's own byte order, so on a little-endian machine a
    // 300-byte payload follows "ORV!" as 2C 01 00 00.
    return "ORV!" + std::string(reinterpret_cast<const char*>(&length), 4) + payload;
}

std::string Message_Frame(const std::string& content, uint8_t type, const std::u16string& key, bool wrong_checksum)
{
    TqMemoryStream payload;
    payload.Write(content.data(), uint32_t(content.size()));
    // The type byte goes in before enciphering, so it travels inside the cipher and Serve_Message
    // takes it back as the last deciphered byte.
    payload.Write_Byte(type);
    payload.Encode(key);
    const auto length = uint16_t(payload.Size());
    uint16_t checksum = payload.Calc_CRC_Word(-1, -1);
    if (wrong_checksum)
        checksum ^= 0x5A5A;
    return "MSG!" + std::string(reinterpret_cast<const char*>(&length), 2) +
           std::string(reinterpret_cast<const char*>(&checksum), 2) + Stream_Content(payload);
}
