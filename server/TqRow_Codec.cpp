/*
 * Converts rows to and from fixed-size binary records laid out by the field list the codec was
 * built with. The constructor adds each field's byte size into record_size_. Decode and Encode
 * both walk the fields in that order and step by each field's size, so a record that Encode writes
 * reads back field for field through a codec with the same list.
 */
#include "server/TqRow_Codec.h"

#include "data/TqScmField.h"
#include "net/TqMemoryStream.h"

#include <cstring>

TqRow_Codec::TqRow_Codec(std::vector<const TqScmField*> fields) : fields_(std::move(fields))
{
    for (const TqScmField* field : fields_)
        record_size_ += field->Size_In_Bytes();
}

bool TqRow_Codec::Decode(const uint8_t* data, int64_t size, std::vector<TqServer_Row>& rows) const
{
    // A zero record size would divide by zero, and a negative or partial size would leave a loose
    // tail. Either one is refused before rows is touched.
    if (record_size_ == 0 || size < 0 || size % record_size_ != 0)
        return false;
    const int64_t count = size / record_size_;
    rows.reserve(rows.size() + size_t(count));
    for (int64_t r = 0; r < count; ++r) {
        const uint8_t* p = data + r * record_size_;
        TqServer_Row row(fields_.size());
        for (size_t f = 0; f < fields_.size(); ++f) {
            const TqScmField& field = *fields_[f];
            if (field.IS_String_Field()) {
                const size_t units = field.TextLength();
                std::u16string& text = row[f].Text;
                text.resize(units);
                std::memcpy(text.data(), p, units * 2);
                // The first zero unit ends the text, so padding and anything after an embedded
                // zero are dropped: a 5-unit field holding "ab" and three zeros decodes to "ab".
                const size_t end = text.find(u'\0');
                if (end != std::u16string::npos)
                    text.resize(end);
            } else {
                row[f].Number = Extended_From_Bytes(p);
            }
            p += field.Size_In_Bytes();
        }
        rows.push_back(std::move(row));
    }
    return true;
}

bool TqRow_Codec::Encode(const std::vector<TqServer_Row>& rows, TqMemoryStream& out) const
{
    std::vector<uint8_t> record(record_size_);
    for (const TqServer_Row& row : rows) {
        uint8_t* p = record.data();
        for (size_t f = 0; f < fields_.size(); ++f) {
            const TqScmField& field = *fields_[f];
            const TqServer_Value empty;
            // A row shorter than the field list is written with default values for the missing
            // fields.
            const TqServer_Value& value = f < row.size() ? row[f] : empty;
            if (field.IS_String_Field()) {
                const size_t units = field.TextLength();
                // Zeroing first pads a shorter text, and a longer text is cut to TextLength units.
                std::memset(p, 0, units * 2);
                std::memcpy(p, value.Text.data(), std::min(units, value.Text.size()) * 2);
            } else {
                Extended_To_Bytes(value.Number, p);
            }
            p += field.Size_In_Bytes();
        }
        if (record_size_ && out.Write(record.data(), record_size_) != record_size_)
            return false;
    }
    return true;
}
