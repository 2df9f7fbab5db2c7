#pragma once
// The record stream codec: writes request and response documents into one memory stream and parses
// them out of another.
//
// The dialect: no single root element (a document is a sequence of top-level elements after an
// optional declaration), "</>" closes any element, and a binary element carries its byte count as
// its first attribute Stream_Bytes and raw bytes as its content, which the parser jumps over and
// hands to On_Stream_Element in place. CDATA sections are understood inside element text; comments,
// doctypes and processing instructions are not.
//
// Derived classes (the server client, the server) override the four parse callbacks; overrides of
// On_Open_Element and On_Close_Element call the base to keep Tree_Level.

#include "client/TqXML_Argument.h"
#include "client/TqXML_Limits.h"
#include "net/TqMemoryStream.h"
#include "platform/TComponent.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TqXML_Processor : public TComponent {
public:
    explicit TqXML_Processor(TComponent* owner = nullptr);
    ~TqXML_Processor() override;

    // Code page of text and attribute values; 65001 (UTF-8) after creation and at each parse start,
    // 0 means the system's ANSI code page.
    uint32_t _8Bit_CodePage = 65001;
    // Container depth during a parse.
    uint16_t Tree_Level = 0;
    // A parse callback sets this to end the parse with failure.
    bool Stop_Decoding = false;
    // A text longer than this ends the parse with failure and Parse_Problem saying so.
    int64_t Max_Text_Bytes = Default_Max_Text_Bytes;
    // Why the last parse stopped at a limit; empty when it did not.
    std::string Parse_Problem;
    // Text elements end with "</>" instead of "</Tag>".
    bool Short_Closing_Tags = false;
    // Position just after the open binary-element header, 0 when none is open.
    int32_t Last_Stream_Header_Position_In_Write_XML_Ms = 0;
    // Indentation of the next written element: two spaces per open container.
    std::string Entry_Spaces;
    // The document being parsed and the document being written.
    const std::unique_ptr<TqMemoryStream> Read_XML_MS;
    const std::unique_ptr<TqMemoryStream> Write_XML_MS;

    // Writing. Every operation appends at Write_XML_MS's position and returns false only when the
    // stream refused bytes (out of memory); an operation that has nothing to write returns true.
    virtual bool Begin_Document(const std::string& Encoding, bool Short_Closing, bool No_Declaration);
    virtual bool Open_Element(const std::string& TagName);
    virtual bool Close_Element(const std::string& TagName);
    virtual bool Add_Element(const std::string& TagName, std::u16string_view Text,
                             const std::vector<TqXML_Argument>& Arguments = {});
    virtual bool Add_Number_Element(const std::string& TagName, Extended Value);
    virtual bool Add_Text_Element(const std::string& TagName, std::u16string_view Text);

    // Parse callbacks, in document order.
    virtual void On_Open_Element(const std::u16string& TagName, const TqXML_Arguments& Arguments);
    virtual void On_Close_Element();
    virtual void On_Element(const std::string& TagName, const std::u16string& Text, bool& Stop,
                            const TqXML_Arguments& Arguments);
    // Stream is Read_XML_MS positioned at the first content byte; the callee may read up to
    // SizeInBytes bytes and need not restore the position.
    virtual void On_Stream_Element(const std::string& TagName, TqStream& Stream, bool& Stop,
                                   int32_t SizeInBytes);

    // Opens a binary element whose byte count Push_Stream_Footer patches in; the caller writes the
    // content straight into Write_XML_MS in between. Only one can be open at a time.
    virtual bool Push_Stream_Header(const std::string& TagName);
    bool Push_Stream_Footer();
    // A whole binary element in one call; nothing for an empty buffer.
    bool Push_Buffer(const std::string& TagName, const void* Buffer, uint32_t SizeInBytes);

    // Parses Read_XML_MS from its first byte, calling the callbacks. True when the whole document
    // was read without a syntax error and no callback asked to stop.
    bool Parse_Document();

    // Escaping of text and attribute values, in the document's code page.
    std::string Escape_Text(std::u16string_view Text) const;
    std::u16string Unescape_Text(std::string_view Bytes) const;

    // The code page an encoding name stands for: 0 (the system's) when empty, unknown or not
    // convertible here.
    static uint32_t Encoding_Code_Page(std::string_view Encoding);

private:
    bool Write_Bytes(std::string_view Bytes);
    std::string Start_Tag(const std::string& TagName, const std::vector<TqXML_Argument>& Arguments) const;
    std::string End_Tag(const std::string& TagName) const;
};
