/*
 * Parses answer documents the way a client does. Read puts the bytes into the base processor's
 * read stream and runs its parser, whose callbacks fill Error, Your_IP and Blocks. Read_Sealed
 * deciphers and then decompresses before calling Read. A top-level Response opens a new block, and
 * level-1 elements fill the newest one, which Rows can decode as table rows.
 */
#include "server/Answer_Reader.h"

#include "net/TqMemoryStream.h"
#include "server/Row_Fields.h"
#include "server/storage/TqRow_Codec.h"

Answer_Reader::Answer_Reader() : TqXML_Processor(nullptr) {}

bool Answer_Reader::Read(const std::string& document)
{
    // Every result is cleared first, so one reader can take several documents without mixing them.
    Error.clear();
    Your_IP.clear();
    Blocks.clear();
    Read_XML_MS->Clear();
    Read_XML_MS->Write(document.data(), uint32_t(document.size()));
    return Parse_Document();
}

bool Answer_Reader::Read_Sealed(const std::string& payload, const std::u16string& key)
{
    TqMemoryStream stream;
    stream.Write(payload.data(), uint32_t(payload.size()));
    // If either step fails, false is returned before Read runs, so the earlier results stay as
    // they were.
    if (!stream.Decode(key) || !stream.DeCompress())
        return false;
    return Read(std::string(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size())));
}

void Answer_Reader::On_Open_Element(const std::u16string& TagName, const TqXML_Arguments& Arguments)
{
    // The block is added before the base class handles the tag, so it already exists when the
    // Response's children arrive.
    if (Tree_Level == 0 && TagName == u"Response")
        Blocks.emplace_back();
    TqXML_Processor::On_Open_Element(TagName, Arguments);
}

void Answer_Reader::On_Element(const std::string& TagName, const std::u16string& Text, bool&, const TqXML_Arguments&)
{
    // ERROR and Your_IP are taken at any depth, and a repeated tag overwrites the earlier text.
    if (TagName == "ERROR")
        Error = Text;
    else if (TagName == "Your_IP")
        Your_IP = Text;
    else if (Tree_Level == 1 && !Blocks.empty() && TagName == "Index")
        Blocks.back().Index = Text;
    else if (Tree_Level == 1 && !Blocks.empty() && TagName == "Command")
        Blocks.back().Command = Text;
    else if (Tree_Level == 1 && !Blocks.empty())
        Blocks.back().Texts[TagName] = Text;
}

void Answer_Reader::On_Stream_Element(const std::string& TagName, TqStream& Stream, bool&, int32_t SizeInBytes)
{
    if (Tree_Level != 1 || Blocks.empty())
        return;
    std::string bytes(size_t(SizeInBytes), '\0');
    Stream.Read(bytes.data(), uint32_t(SizeInBytes));
    Blocks.back().Binaries[TagName] = bytes;
}

std::vector<TqServer_Row> Answer_Reader::Rows(size_t block, const std::u16string& table,
                                              const std::vector<std::u16string>& fields) const
{
    std::vector<TqServer_Row> rows;
    // A missing block, or a block without Data, gives an empty list rather than a failure.
    if (block >= Blocks.size())
        return rows;
    const auto found = Blocks[block].Binaries.find("Data");
    if (found == Blocks[block].Binaries.end())
        return rows;
    TqMemoryStream stream;
    stream.Write(found->second.data(), uint32_t(found->second.size()));
    // Rewound so that decoding starts at the first byte written.
    stream.SetPosition(0);
    TqRow_Codec(Row_Fields(table, fields)).Decode(stream, stream.Size(), rows);
    return rows;
}
