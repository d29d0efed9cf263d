// The file of the loaded module (shared library or program) that holds a given address; a null
// address names the running program. Empty when the module cannot be found, and when its path's
// bytes are not UTF-8 text (wide text would name another file).
#pragma once

#include <string>

std::wstring ModulePathOf(const void* addressInModule);
