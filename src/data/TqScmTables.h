#pragma once
// The schema's tables, in order.

#include "data/TqScmTable.h"
#include "data/TqScm_Collection.h"

class TqScmTables : public TqScm_Collection<TqScmTable, TqScmTables> {
public:
    using TqScm_Collection::TqScm_Collection;
};
