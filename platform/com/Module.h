// The file of the loaded module (shared library or program) that holds a given address.
#pragma once

#include <string>

std::wstring ModulePathOf(const void* addressInModule);
