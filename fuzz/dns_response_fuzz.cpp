// Arbitrary bytes as the message a DNS server sent back: the decoder must stay inside them whatever
// their names, pointers and record lengths claim, and keep to its fixed arrays and name limit.

#include "net/TDnsQuery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace {

void Check_Name(const std::string& name)
{
    if (name.size() > 255)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TDnsQuery query;
    if (!query.Accept_Response(std::span<const uint8_t>(data, size)))
        return 0;
    if (query.ResponseLen() != int32_t(size) || query.AnswerCount() > TDnsQuery::Max_Answers)
        std::abort();
    Check_Name(query.QuestionName());
    for (int32_t i = 0; i < query.AnswerCount(); ++i) {
        Check_Name(query.AnswerName(i));
        if (query.AnswerTag(i) < -1 || query.AnswerTag(i) >= TDnsQuery::Max_Answers)
            std::abort();
    }
    for (int32_t i = 0; i < query.MXRecordCount(); ++i)
        Check_Name(query.MXExchange(i));
    for (int32_t i = 0; i < query.PTRRecordCount(); ++i)
        Check_Name(query.Hostname(i));
    return 0;
}
