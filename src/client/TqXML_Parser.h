#pragma once
// The state machine behind TqXML_Processor::Parse_Document. It walks the bytes of the processor's
// Read_XML_MS in place (no copy), jumps over binary content by repositioning, and calls the
// processor's parse callbacks. Every search stays inside the document.

#include "client/TqXML_Argument.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TqXML_Processor;

class TqXML_Parser {
public:
    explicit TqXML_Parser(TqXML_Processor& processor);

    // Parses the whole document; false on a syntax error or when a callback asked to stop.
    // May throw (out of memory, a callback's exception); the processor turns that into false.
    bool Run();

private:
    enum class State : uint8_t { Between_Elements, In_Start_Tag, In_Text };
    enum class Tag_Part : uint8_t { Name, Attribute_Name, Attribute_Value };

    struct Raw_Argument {
        std::string name;
        std::string value;
    };

    TqXML_Processor& owner;
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t pos = 0;

    State state = State::Between_Elements;
    Tag_Part part = Tag_Part::Name;
    uint8_t quote = 0;
    std::string tag;
    std::string text;
    // Attributes as read: count is 1 + the index of the attribute being read once the tag name ended.
    size_t count = 0;
    size_t touched = 0;
    std::array<Raw_Argument, TqXML_Max_Arguments> raw;
    // What the callbacks get: unescaped and converted; entries up to `converted` may be non-empty.
    TqXML_Arguments arguments;
    size_t converted = 0;

    void Refresh();
    void Reset();
    bool Skip_Declaration();

    bool Between_Elements(uint8_t c);
    bool In_Start_Tag(uint8_t c);
    bool In_Tag_Name(uint8_t c);
    bool In_Attribute_Name(uint8_t c);
    bool In_Attribute_Value(uint8_t c);
    bool In_Text(uint8_t c);

    bool End_Of_Start_Tag();
    bool Binary_Element();
    bool Skip_End_Tag();
    bool Text_Element_Ends();
    bool Container_Starts();
    bool Container_Ends();
    bool Cdata_Section();

    // False, with the owner's Parse_Problem set, when a text being read would pass the limit at
    // that length.
    bool Fits(size_t length);

    // Callbacks, each followed by the stop check.
    const TqXML_Arguments& Converted_Arguments();
    bool Stopped();

    // Offset of the first occurrence of pattern starting at or after from and ending at or before
    // last (both clamped to the document), or -1.
    int64_t Find(std::string_view pattern, int64_t from, int64_t last = INT64_MAX) const;
    int64_t Find_No_Case(std::string_view pattern, int64_t from, int64_t last) const;
    bool Next_Is(std::string_view bytes) const;
};
