// The Quillon's HART commands as data: one row per command, in the order they are created.
#pragma once

#include <cstdint>
#include <vector>

#include "DeviceModel/parameters/CollectionParameters.h"

namespace QuillonContent {

struct CommandItem {
    enum Kind { Parameter, Constant, Indexed };
    Kind kind;
    std::int32_t id;  // the parameter, the constant byte, or the collection a path starts from
    std::uint32_t mask;
    MemberPath path;
};

// A read registration; a preset parameter other than 0 is set to 0 before the command goes out.
struct ReadRegistration {
    std::int32_t parameter;
    std::int32_t preset;
};

struct ResponseCodeRow {
    std::int32_t code;
    std::int32_t type;
    const wchar_t* description;
};

struct CommandRow {
    std::int32_t number;
    std::vector<CommandItem> request;
    std::vector<CommandItem> response;
    std::vector<std::int32_t> writes;
    std::vector<ReadRegistration> reads;
    std::vector<ResponseCodeRow> codes;
};

const std::vector<CommandRow>& CommandRows();

}  // namespace QuillonContent
