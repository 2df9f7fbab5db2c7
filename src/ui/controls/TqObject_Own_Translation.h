#pragma once
// A control's own language, overriding the application's: on or off, the language, and the words
// "Yes" and "No" translated into it. Tables carry the same record, so controls take it from there.

#include "data/Table_Types.h"
