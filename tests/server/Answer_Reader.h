#pragma once
// Reads an answer document as a client would: the ERROR and Your_IP elements, and per Response
// block its Index, Command, text elements and binary elements (Data, VerifyUpdateUTC), with Data
// decoded as rows of a list of fields when asked.

#include "client/TqXML_Processor.h"
#include "server/storage/TqServer_Row.h"

#include <map>
#include <string>
#include <vector>

struct Answer_Block {
    std::u16string Index;
    std::u16string Command;
    std::map<std::string, std::u16string> Texts;
    std::map<std::string, std::string> Binaries;
};

class Answer_Reader : public TqXML_Processor {
public:
    Answer_Reader();
    // Parses a plain answer document; false when it does not parse.
    bool Read(const std::string& document);
    // Deciphers and decompresses an answer payload first.
    bool Read_Sealed(const std::string& payload, const std::u16string& key);

    std::u16string Error;
    std::u16string Your_IP;
    std::vector<Answer_Block> Blocks;

    // The rows of a block's Data, decoded for the fields of a table (all of them when none named).
    std::vector<TqServer_Row> Rows(size_t block, const std::u16string& table,
                                   const std::vector<std::u16string>& fields = {}) const;

    void On_Open_Element(const std::u16string& TagName, const TqXML_Arguments& Arguments) override;
    void On_Element(const std::string& TagName, const std::u16string& Text, bool& Stop,
                    const TqXML_Arguments& Arguments) override;
    void On_Stream_Element(const std::string& TagName, TqStream& Stream, bool& Stop, int32_t SizeInBytes) override;
};
