// A library's private helper, shipped beside it and found through the library's run path ($ORIGIN).
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t OriginDependencyAnswer() { return 41; }
