#pragma once
// Reads a request document (already deciphered and decompressed into Read_XML_MS) into a
// TqServer_Batch. Elements the server does not know are skipped; a document that breaks the
// structure (a request outside a Request container, more requests or conditions than allowed,
// a binary value of the wrong size) fails with a problem text.

#include "client/TqXML_Processor.h"
#include "server/requests/TqServer_Request.h"

#include <string>

class TqRequest_Parser : public TqXML_Processor {
public:
    TqRequest_Parser();

    // Parses Read_XML_MS; false with Problem() set when the document cannot be used.
    bool Parse();
    const TqServer_Batch& Batch() const { return batch_; }
    const std::string& Problem() const { return problem_; }

    void On_Open_Element(const std::u16string& TagName, const TqXML_Arguments& Arguments) override;
    void On_Close_Element() override;
    void On_Element(const std::string& TagName, const std::u16string& Text, bool& Stop,
                    const TqXML_Arguments& Arguments) override;
    void On_Stream_Element(const std::string& TagName, TqStream& Stream, bool& Stop,
                           int32_t SizeInBytes) override;

private:
    void Fail(const std::string& problem);
    TqServer_Request* Current_Request();
    void Request_Element(TqServer_Request& request, const std::string& tag, const std::u16string& text,
                         const TqXML_Arguments& arguments);
    void Condition_Element(const std::string& tag, const std::u16string& text, const TqXML_Arguments& arguments);
    void Request_Stream(TqServer_Request& request, const std::string& tag, TqStream& stream, int32_t size);
    void Add_Value_Count();

    TqServer_Batch batch_;
    std::string problem_;
    bool in_request_ = false;
    bool in_where_ = false;
    size_t value_count_ = 0;
};
