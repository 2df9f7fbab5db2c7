#pragma once
// The WHERE condition of a query or a move, built from its condition groups.
//
// Each group is true when its field equals one of its values: texts exactly (code unit for code
// unit), numbers by their 80-bit value. Groups join from left to right: the result so far AND / OR
// the group, or AND NOT / OR NOT the group; the first group is the start value (negated when its
// gate carries NOT). No group: every row.

#include "server/requests/TqServer_Request.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TqScmTable;
class TqSql_Statement;

class TqSql_Where {
public:
    // False with Problem() set when a field is unknown or a value's form does not fit its kind.
    bool Build(const TqScmTable& table, const std::vector<TqWhere_Group>& groups);
    const std::string& Sql() const { return sql_; }
    const std::string& Problem() const { return problem_; }
    // Binds the parameters from first_index on; gives the next free index.
    int Bind(TqSql_Statement& statement, int first_index) const;

private:
    struct Parameter {
        bool is_text = true;
        std::u16string text;
        double real = 0;
        std::array<uint8_t, 10> exact{};
    };

    bool Group_Sql(const TqScmTable& table, const TqWhere_Group& group, std::string& sql);

    std::string sql_;
    std::string problem_;
    std::vector<Parameter> parameters_;
};
