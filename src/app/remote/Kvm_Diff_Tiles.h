#pragma once
// The change scan between the screen as the agent last received it and a new capture of the same
// size, by 32 x 32 tiles.

#include "app/remote/Tkvm_Bitmap.h"
#include "net/TqMemoryStream.h"

#include <cstdint>

enum Tkvm_Diff_Result : uint8_t { qe_No_Change = 0, qe_Some_Tiles = 1, qe_Too_Many_Tiles = 2 };

// With some tiles changed, appends their (column, row) pairs to body, copies them into previous,
// paints the unchanged tiles of fresh black (palette entry 0) and writes the count over the body's
// first two bytes. More than two thirds of the tiles changed: nothing is touched.
Tkvm_Diff_Result Diff_Tiles(Tkvm_Bitmap& fresh, Tkvm_Bitmap& previous, TqMemoryStream& body);
