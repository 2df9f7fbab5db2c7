#pragma once
// What a table asks of the grids and fields areas that show it, and of the page control that lays
// them out. A table finds these among the components of its own owner.

#include "data/Table_Types.h"

class TqTable;

enum TqTable_Link_Action : uint8_t {
    qe_Link_Init = 1,
    qe_Link_Clear = 2,
    qe_Link_Repaint = 3,
    qe_Link_Language = 4
};

class TqLinked_Control {
public:
    virtual ~TqLinked_Control() = default;
    // The table this control shows, or nothing.
    virtual TqTable* Linked_Table() const = 0;
    virtual void Table_Action(TqTable_Link_Action action) = 0;
    // A grid gives its selection; other controls give false.
    virtual bool Linked_Selection(TqdgSelection&) const { return false; }
};

// A page control re-arranges its children after a linked control initialised, cleared or switched
// language.
class TqChild_Arranger {
public:
    virtual ~TqChild_Arranger() = default;
    virtual void Arrange_Child_Controls() = 0;
};
