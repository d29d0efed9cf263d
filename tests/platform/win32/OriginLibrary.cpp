// A library that finds its helper beside it through its run path ($ORIGIN), as a DTM shipped with a
// helper library does; it registers nothing.
#include <cstdint>

extern "C" std::int32_t OriginDependencyAnswer();

extern "C" __attribute__((visibility("default"))) std::int32_t OriginAnswer() { return OriginDependencyAnswer() + 1; }

extern "C" __attribute__((visibility("default"))) std::int32_t DllRegisterServer() { return 0; }
