/*
 * Turns condition groups into a WHERE expression with ? placeholders plus a parameter list in the
 * same order. Build runs Group_Sql on each group and folds the terms from left to right; Bind then
 * puts the parameters on a statement from a given index. Build must run before Sql and Bind are
 * used.
 */
#include "server/storage/TqSql_Where.h"

#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "platform/Unicode.h"
#include "server/storage/TqSql_Statement.h"
#include "server/storage/TqTable_Layout.h"

namespace {

bool Negated(TqServer_Gate gate) { return gate == TqServer_Gate::And_Not || gate == TqServer_Gate::Or_Not; }

const char* Joiner(TqServer_Gate gate)
{
    return gate == TqServer_Gate::Or || gate == TqServer_Gate::Or_Not ? " OR " : " AND ";
}

}  // namespace

bool TqSql_Where::Group_Sql(const TqScmTable& table, const TqWhere_Group& group, std::string& sql)
{
    const std::string table_name = Wide_To_Utf8(table.Name());
    const TqScmField* field = table.FindField(group.Field);
    if (!field) {
        problem_ = "Field \"" + Wide_To_Utf8(group.Field) + "\" doesn't exist on table \"" + table_name + "\"";
        return false;
    }
    // A nonnegative custom type decides whether the group is text; otherwise the field's kind
    // does.
    const bool text_kind =
        group.Custom_Type >= 0 ? IS_String_Kind(TqDataType(group.Custom_Type)) : field->IS_String_Field();
    const bool values_fit = text_kind ? group.Numbers.empty() : group.Texts.empty();
    // The group must agree with the field's own kind, hold values of that kind only, and hold at
    // least one.
    if (text_kind != field->IS_String_Field() || !values_fit || (group.Texts.empty() && group.Numbers.empty())) {
        problem_ = "Field \"" + Wide_To_Utf8(group.Field) + "\" / \"" + table_name +
                   "\" doesn't match String/Binary type.";
        return false;
    }
    if (text_kind) {
        // Texts compare with IN on the TEXT column, one parameter per text.
        sql = Column_Identifier(*field) + " IN (";
        for (size_t i = 0; i < group.Texts.size(); ++i) {
            sql += i ? ", ?" : "?";
            parameters_.push_back(Parameter{true, group.Texts[i], 0, {}});
        }
        sql += ")";
        return true;
    }
    sql = "(";
    for (size_t i = 0; i < group.Numbers.size(); ++i) {
        // Each number tests the REAL column and passes the exact column to orv_same_number; two
        // numbers give ((c = ? AND orv_same_number(c#x, ?)) OR (c = ? AND orv_same_number(c#x,
        // ?))), four parameters.
        sql += (i ? " OR (" : "(") + Column_Identifier(*field) + " = ? AND orv_same_number(" +
               Exact_Column_Identifier(*field) + ", ?))";
        Parameter parameter{false, {}, double(group.Numbers[i]), {}};
        Extended_To_Bytes(group.Numbers[i], parameter.exact.data());
        parameters_.push_back(parameter);
    }
    sql += ")";
    return true;
}

bool TqSql_Where::Build(const TqScmTable& table, const std::vector<TqWhere_Group>& groups)
{
    // With no groups the condition stays 1, which matches every row.
    sql_ = "1";
    problem_.clear();
    parameters_.clear();
    for (size_t g = 0; g < groups.size(); ++g) {
        std::string term;
        if (!Group_Sql(table, groups[g], term))
            return false;
        if (Negated(groups[g].Gate))
            term = "NOT " + term;
        // Example: A, then B with Or, then C with And_Not gives ((A) OR (B)) AND (NOT C).
        sql_ = g == 0 ? term : "(" + sql_ + ")" + Joiner(groups[g].Gate) + "(" + term + ")";
    }
    return true;
}

int TqSql_Where::Bind(TqSql_Statement& statement, int first_index) const
{
    int index = first_index;
    for (const Parameter& parameter : parameters_) {
        if (parameter.is_text) {
            statement.Bind_Text(index++, parameter.text);
        } else {
            statement.Bind_Double(index++, parameter.real);
            // A number takes two indexes, the double and then the 10-byte blob, in the order of
            // its two placeholders.
            statement.Bind_Blob(index++, parameter.exact.data(), int(parameter.exact.size()));
        }
    }
    return index;
}
