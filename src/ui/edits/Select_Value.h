#pragma once
// A select's value brought to the form of its field kind: numbers formatted, dates, times, months and
// weeks parsed and written in their standard form (empty when they are not one), text cut to the
// maximum length.

#include "data/TqDataType.h"
#include "platform/Types.h"

#include <string>

std::u16string Normalise_Select_Value(TqDataType kind, std::u16string_view value, uint16_t max_length,
                                      TqTranslation_Language language);
