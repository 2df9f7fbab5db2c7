#pragma once
// The end-user agreement shown before an installation: a short, plain licence for the applications
// of the catalog.

#include <string>

std::u16string Agreement_Text();
