// The icons of a control library, loaded by number from the resource library (a data file
// beside the library) and shared by all of its controls: the first control window loads them,
// the last one frees them.
#pragma once

#include <string>

#include "platform/ui/Gdi.h"
#include "ui/shell/ResourceSet.h"

// Called once per control window on creation and on destruction. A failed first load is not
// retried while other users remain; the map then stays empty.
void AddRefResources(const ResourceSet& resources);
void ReleaseResources();
// The icon kept under the id; null when there is none.
HICON GetResourceIcon(int id);
// Keeps the icon under the id (0: the largest id plus one). 0 when the id is taken: the caller
// keeps the icon then.
int AddIcon(HICON icon, int id);
// Loads a 16 by 16 icon from the file and keeps it under the id; -1 when it does not load.
int LoadIconFromFile(const std::wstring& path, int id);
// The control library's own module: its own resources (the print icon, the toolbox bitmap) lie
// in a folder beside it.
HINSTANCE GetControlModuleInstance();
