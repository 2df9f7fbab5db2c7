/*
 * Parses a select's value leniently and formats it again in the standard written form of its field
 * kind. Dates, date-times, months and weeks that parse to zero give an empty string. Any kind not
 * listed keeps its text, cut to max_length.
 */
#include "ui/edits/Select_Value.h"

#include "platform/Dates.h"
#include "platform/Format.h"
#include "platform/Numbers.h"
#include "platform/Settings.h"
#include "platform/Text.h"

std::u16string Normalise_Select_Value(TqDataType kind, std::u16string_view value, uint16_t max_length,
                                      TqTranslation_Language language)
{
    switch (kind) {
    case qe_Integer: return Integer_Text(Lenient_Integer(value));
    // The pattern groups thousands and allows up to nine decimal places.
    case qe_Real: return Format_Float(u"###,###,###,###,##0.#########", Lenient_Real(value));
    case qe_Money: return Money_Text(Lenient_Real(value), false);
    case qe_Date: {
        const TDateTime date = Parse_Date(value);
        // A zero result counts as no date, so unreadable text becomes empty rather than a
        // formatted zero date.
        return date == 0 ? std::u16string() : Date_Text(false, date);
    }
    case qe_Hour: return Format_Date_Time(u"HH:NN:SS", Parse_Time(value));
    case qe_FixDT: {
        const TDateTime moment = Parse_Date_Time(value);
        if (moment == 0)
            return {};
        // Day and month swap places according to the user's setting; the time part is the same
        // either way.
        return Format_Date_Time(Settings().Day_Before_Month ? u"DD/MM/YYYY HH:NN:SS" : u"MM/DD/YYYY HH:NN:SS",
                                moment);
    }
    case qe_Month: {
        const TDateTime month = Parse_Month(value);
        return month == 0 ? std::u16string() : Month_Year_Text(language, month);
    }
    case qe_Week: {
        const TDateTime week = Parse_Week(value);
        return week == 0 ? std::u16string() : Week_Text(week);
    }
    default: {
        // A max_length of 0 means no limit. substr also copes with text shorter than the limit.
        const std::u16string_view kept = max_length ? value.substr(0, max_length) : value;
        return std::u16string(kept);
    }
    }
}
