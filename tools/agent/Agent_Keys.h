#pragma once
// Text typed by a script as the key records a keyboard would give on a US layout: each character's
// virtual-key code with the left Shift bit where the character needs it.

#include "app/remote/Kvm_Records.h"

#include <string_view>
#include <vector>

// Characters with no key on the layout are left out.
std::vector<Tkvm_Key_Record> Key_Records_For(std::string_view text);
