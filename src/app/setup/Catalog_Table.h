#pragma once
// The catalog's query table "App_UpdatesQry": a private table on "ORV_Application Updates" with the
// three columns the grid shows and four hidden ones the installer reads.

#include <memory>

class TqPrvTable;

std::unique_ptr<TqPrvTable> Create_Catalog_Table();
