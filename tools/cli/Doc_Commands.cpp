// orv-cli doc ...: request and response documents.

#include "tools/cli/Cli_Command.h"

#include "client/TqXML_Processor.h"
#include "platform/Unicode.h"

namespace {

// Prints each element on its own line, indented by its container depth.
class Outline_Printer : public TqXML_Processor {
public:
    // The line is printed before the base handler runs, so an opening element is indented by the
    // Tree_Level in effect when it opens.
    void On_Open_Element(const std::u16string& TagName, const TqXML_Arguments& Arguments) override
    {
        Print_Line(Wide_To_Utf8(TagName) + Attributes(Arguments));
        TqXML_Processor::On_Open_Element(TagName, Arguments);
    }
    // The tag name arrives as 8-bit bytes and goes through Tag, unlike the UTF-16 name of an
    // opening element; the bool flag is left untouched.
    void On_Element(const std::string& TagName, const std::u16string& Text, bool&,
                    const TqXML_Arguments& Arguments) override
    {
        Print_Line(Tag(TagName) + Attributes(Arguments) + ": " + Visible(Wide_To_Utf8(Text)));
    }
    // The stream's content is not read, so binary payloads appear only as their size.
    void On_Stream_Element(const std::string& TagName, TqStream&, bool&, int32_t SizeInBytes) override
    {
        Print_Line(Tag(TagName) + ": " + std::to_string(SizeInBytes) + " bytes");
    }

private:
    void Print_Line(const std::string& line) const
    {
        // Each level adds two spaces: at Tree_Level 3 the line starts with six spaces.
        std::printf("%s%s\n", std::string(size_t(Tree_Level) * 2, ' ').c_str(), line.c_str());
    }

    // The tag bytes are read in _8Bit_CodePage, then turned from UTF-16 into UTF-8 for printing.
    std::string Tag(const std::string& bytes) const { return Wide_To_Utf8(From_Code_Page(bytes, _8Bit_CodePage)); }

    std::string Attributes(const TqXML_Arguments& arguments) const
    {
        std::string text;
        for (const TqXML_Argument& argument : arguments)
            if (!argument.Arg_Name.empty())
                text += " " + Tag(argument.Arg_Name) + "=\"" + Visible(Wide_To_Utf8(argument.Arg_Value)) + "\"";
        // Unnamed arguments are skipped. For a="1" and b="2" the text is ` a="1" b="2"`; substr(1)
        // drops the leading space, giving ` [a="1" b="2"]`. With no named arguments the result is
        // empty.
        return text.empty() ? text : " [" + text.substr(1) + "]";
    }

    // Line breaks and other control characters shown as escapes, so that each element stays on one line.
    static std::string Visible(const std::string& text)
    {
        std::string shown;
        for (unsigned char c : text) {
            if (c == '\r')
                shown += "\\r";
            else if (c == '\n')
                shown += "\\n";
            else if (c < 0x20) {
                char escape[8];
                // A byte such as TAB (0x09) becomes \x09. The 8-byte buffer fits the four
                // characters and the terminator. Bytes of 0x80 and above are not escaped, so UTF-8
                // sequences pass through whole.
                std::snprintf(escape, sizeof escape, "\\x%02X", c);
                shown += escape;
            } else
                shown += char(c);
        }
        return shown;
    }
};

// Declared ahead so that Dump_Command can name it, and the body can pass Dump_Command to
// Cli_Usage.
int Doc_Dump(const Cli_Args& args);

const Cli_Command Dump_Command{
    "doc dump", "FILE [--key KEY]",
    "print a request or response document as an outline (--key: decipher and decompress it first)", Doc_Dump};

int Doc_Dump(const Cli_Args& args)
{
    std::string file;
    std::string key;
    // A second file name, or a --key with no value after it, ends in the usage text.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--key" && i + 1 < args.size())
            key = args[++i];
        else if (file.empty() && args[i] != "--key")
            file = args[i];
        else
            return Cli_Usage(Dump_Command);
    }
    if (file.empty())
        return Cli_Usage(Dump_Command);

    Outline_Printer printer;
    // The document is loaded, deciphered and decompressed in place in the printer's own stream,
    // before Parse_Document runs.
    TqMemoryStream& document = *printer.Read_XML_MS;
    if (!document.Load_From_File(Utf8_To_Wide(file), true))
        return Cli_Fail("cannot read " + file);
    // Deciphering must come before decompressing, so a decompress failure after a successful
    // decode is reported as a probable wrong key.
    if (!key.empty()) {
        if (!document.Decode(Utf8_To_Wide(key)))
            return Cli_Fail("cannot decipher " + file + " (the key needs at least 16 characters)");
        if (!document.DeCompress())
            return Cli_Fail("cannot decompress " + file + " (wrong key?)");
    }
    // Lines are printed while parsing, so on failure the partial outline is already on stdout.
    if (!printer.Parse_Document())
        return Cli_Fail(file + " is not a well-formed document; the outline above stops where it fails");
    return 0;
}

const Cli_Registrar Dump_Registrar(Dump_Command);

}  // namespace
