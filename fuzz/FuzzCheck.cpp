/*
 * Writes the broken rule and its caller's location to stderr, then ends the process.
 */
#include "fuzz/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Fail(const std::string& rule, std::source_location where)
{
    std::fprintf(stderr, "fuzz: broken rule at %s:%u: %s\n", where.file_name(), static_cast<unsigned>(where.line()),
                 rule.c_str());
    // abort() need not flush open streams, so this comes first.
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
