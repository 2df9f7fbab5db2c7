#pragma once
// The six menu categories and the catalog's conditions for each: which values of the field
// "Category" a menu category lists, and whether it asks for the catalog password.

#include <string>
#include <string_view>
#include <vector>

inline constexpr int Category_None = 0;
inline constexpr int Category_Custom = 4;
inline constexpr int Category_Support = 6;
// The "Category" value of plug-ins of the Zelto client, installed beside its program.
inline constexpr int Value_Zelto_Plug_In = 9;
inline constexpr size_t Min_Password_Length = 4;
inline constexpr size_t Max_Password_Length = 10;

// The category of a menu button name (ASCII case ignored); 0 for an unknown name.
int Menu_Category(std::u16string_view button);
// The menu button name of a category; empty for 0 or a number out of range.
std::u16string Menu_Button(int category);
// The "Category" values a catalog category lists; empty for 0 and the support category.
std::vector<int> Category_Values(int category);
// True for the categories 1..5, which show a catalog.
bool Is_Catalog_Category(int category);
