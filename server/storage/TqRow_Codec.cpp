/*
 * Converts between TqServer_Row vectors and the framework's record stream through a temporary
 * Row_Table, a private table with one column per field. Decode loads the stream into the table and
 * takes its cells out as rows; Encode puts the rows in as cells and saves them. The constructor
 * sums the fields' byte sizes into the record size that Decode checks against.
 */
#include "server/storage/TqRow_Codec.h"

#include "data/TqPrvTable.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "net/TqMemoryStream.h"

namespace {

// A private table whose columns are the fields, one each, with raw access to its cells.
class Row_Table : public TqPrvTable {
public:
    explicit Row_Table(const std::vector<const TqScmField*>& fields)
    {
        Set_Working_Under_Thread(true);
        // The table takes the name of the first field's table, or none when there are no fields.
        TableName = fields.empty() ? std::u16string() : fields[0]->Table()->Name();
        for (const TqScmField* field : fields) {
            TQPrvField* column = Fields.AddNew(field->Name, u"", field->Kind, false, field->TextLength(), qe_Edit,
                                               false, false, false);
            column->Link_To_Field = field->Name;
        }
        GlobalInit();
    }

    bool Put_Rows(const std::vector<TqServer_Row>& rows)
    {
        Set_RowCount(int32_t(rows.size()));
        // The rows are refused when the table did not take the asked row count or does not have
        // one cell column per field.
        if (RowCount() != int32_t(rows.size()) || cells_.size() != size_t(ColCount()))
            return false;
        for (size_t c = 0; c < cells_.size(); ++c) {
            for (size_t r = 0; r < rows.size(); ++r) {
                TqDataCell cell;
                // A row shorter than the field list leaves its missing cells as a default
                // TqDataCell; extra values are ignored.
                if (c < rows[r].size()) {
                    cell.Text = rows[r][c].Text;
                    cell.Data = rows[r][c].Number;
                }
                // Cells are filled column by column, each column holding every row's value of one
                // field.
                cells_[c].Put(r, std::move(cell));
            }
        }
        return true;
    }

    void Take_Rows(std::vector<TqServer_Row>& rows) const
    {
        for (size_t r = 0; r < size_t(RowCount()); ++r) {
            TqServer_Row row(cells_.size());
            for (size_t c = 0; c < cells_.size(); ++c) {
                row[c].Text = cells_[c].Text_At(r);
                row[c].Number = cells_[c].Data_At(r);
            }
            rows.push_back(std::move(row));
        }
    }
};

}  // namespace

TqRow_Codec::TqRow_Codec(std::vector<const TqScmField*> fields) : fields_(std::move(fields))
{
    for (const TqScmField* field : fields_)
        record_size_ += field->Size_In_Bytes();
}

bool TqRow_Codec::Decode(TqMemoryStream& stream, int64_t size, std::vector<TqServer_Row>& rows) const
{
    // Example: with a 24-byte record, 48 bytes are two records and 50 are refused; a zero record
    // size is refused before the remainder could divide by zero.
    if (record_size_ == 0 || size < 0 || size % record_size_ != 0)
        return false;
    // Nothing to read: success without building a table.
    if (size == 0)
        return true;
    Row_Table table(fields_);
    if (!table.Load_Rows_From_Stream(stream, true, size))
        return false;
    table.Take_Rows(rows);
    return true;
}

bool TqRow_Codec::Encode(const std::vector<TqServer_Row>& rows, TqMemoryStream& out) const
{
    // No rows writes nothing to the stream and succeeds.
    if (rows.empty())
        return true;
    Row_Table table(fields_);
    return table.Put_Rows(rows) && table.Save_Rows_To_Stream(out, true);
}
