#pragma once
// Reads a request document (already deciphered and decompressed into Read_XML_MS) into a
// TqServer_Batch. Elements the server does not know are skipped; a document that breaks the
// structure (a request outside a Request container, more requests or conditions than allowed,
// a binary value of the wrong size) fails with a problem text.
//
// What the parse builds is bounded: each text by the limits' length, each list by their line
// count, and the memory the batch keeps is charged to the request's budget share as it grows. The
// texts being read are bounded too and live only while their element is read, on one of the few
// workers. A parse past the deadline stops.

#include "client/TqXML_Processor.h"
#include "server/policy/TqRequest_Limits.h"
#include "server/requests/TqServer_Request.h"

#include <string>

class TqBudget_Share;
class TqRequest_Deadline;

class TqRequest_Parser : public TqXML_Processor {
public:
    TqRequest_Parser();

    // The bounds of the next parses; by default the limits' defaults, no budget and no deadline.
    void Bound(const TqRequest_Limits& limits, TqBudget_Share* budget, TqRequest_Deadline* deadline);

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
    // The text, kept in the batch: charged to the budget.
    const std::u16string& Kept(const std::u16string& text);
    void Charge(size_t bytes);
    bool Out_Of_Time();

    TqServer_Batch batch_;
    std::string problem_;
    bool in_request_ = false;
    bool in_where_ = false;
    size_t value_count_ = 0;
    TqRequest_Limits limits_;
    TqBudget_Share* budget_ = nullptr;
    TqRequest_Deadline* deadline_ = nullptr;
    // Bytes kept since the budget was last charged.
    size_t uncharged_ = 0;
};
