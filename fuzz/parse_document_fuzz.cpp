// Parses arbitrary bytes as a record document. The document sits at the very end of its own heap
// block, so the sanitizer catches any read past its last byte; every binary element's consumer
// reads its whole content, and a little more, through the stream it is handed.

#include "client/TqXML_Processor.h"

#include <cstdint>

namespace {

class Consuming_Processor : public TqXML_Processor {
public:
    void On_Stream_Element(const std::string&, TqStream& Stream, bool&, int32_t SizeInBytes) override
    {
        uint8_t chunk[4096];
        int64_t left = int64_t(SizeInBytes) + 16;
        while (left > 0) {
            uint32_t read = Stream.Read(chunk, uint32_t(left < int64_t(sizeof chunk) ? left : int64_t(sizeof chunk)));
            if (read == 0)
                break;
            left -= read;
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Consuming_Processor processor;
    processor.Read_XML_MS->Write(data, uint32_t(size));
    processor.Read_XML_MS->Reduce_Spare_Allocation();  // no spare bytes behind the document
    processor.Parse_Document();
    return 0;
}
