// The JSON type of the program: member order as inserted, because the page
// and people reading files see records in the order they were built.
#pragma once

#include <nlohmann/json.hpp>

namespace zelmo {

using json = nlohmann::ordered_json;

}  // namespace zelmo
