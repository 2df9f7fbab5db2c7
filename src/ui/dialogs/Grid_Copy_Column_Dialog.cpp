/*
 * Asks, in a field-entry dialog in the grid's language, whether to copy or move a column's data
 * and into which target column. Both answers are select fields filled from translated words and
 * from Request.Targets. After OK they are written back into Request.
 */
#include "ui/dialogs/Grid_Copy_Column_Dialog.h"

#include "platform/Text.h"
#include "platform/Translation.h"
#include "ui/dialogs/TDialog_Edit_Fields_Form.h"
#include "ui/grid/TqDataGrid.h"

namespace {

constexpr uint16_t Choice_Length = 100;

// Lines of a values list.
std::u16string Lines(const std::vector<std::u16string>& values)
{
    std::u16string text;
    for (const std::u16string& value : values)
        text += (text.empty() ? u"" : u"\r\n") + value;
    return text;
}

}  // namespace

bool Grid_Copy_Column_Dialog(TqDataGrid& Grid, TqGrid_Copy_Column_Request& Request)
{
    // With no target columns no dialog opens and Request is unchanged.
    if (Request.Targets.empty())
        return false;
    const TqTranslation_Language language = Grid.Language();
    const std::u16string copy = Translate_Text(u"Copy", language), move = Translate_Text(u"Move", language);
    auto dialog = Create_Field_Entry_Dialog(Request.Title, Grid.LocalLang(), u"");
    TqPrvTable& table = dialog->Tb;
    table.Set_Other_Language_Then_Default(true, language);
    // Both fields are selects of up to 100 characters; a field whose AddNew returns null gets no
    // values list.
    for (const auto& [name, values] : {std::pair{u"Copy/Move Column Data", Lines({copy, move})},
                                       std::pair{u"Target Column", Lines(Request.Targets)}})
        if (TQPrvField* field = table.Fields.AddNew(name, Translate_Text(name, language), qe_String, true,
                                                    Choice_Length, qe_Select, true, false, false))
            field->Set_ValuesList(values);
    table.GlobalInit();
    table.SetCell(0, 0, Request.Move ? move : copy);
    // With no target chosen yet, the first target is preselected.
    table.SetCell(1, 0, Request.Target.empty() ? Request.Targets.front() : Request.Target);
    if (dialog->ShowModal() != mrOk)
        return false;
    // Only the translated "Move", compared by Same_Text, means move; any other text means copy.
    Request.Move = Same_Text(Trim_Below(table.GetCell(0, 0)), move);
    // A name typed in another case still names its column.
    Request.Target = Trim_Below(table.GetCell(1, 0));
    // The last matching target wins; a name matching none is kept as typed.
    for (const std::u16string& target : Request.Targets)
        if (Same_Text(target, Request.Target))
            Request.Target = target;
    return true;
}
