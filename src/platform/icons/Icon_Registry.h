#pragma once
// The process-wide references of the icon library, shared by its units.

class TqBmpIcon;

// Makes library the built-in collection, or forgets it (nullptr).
void Register_Built_In_Collection(TqBmpIcon* library);
