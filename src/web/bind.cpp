/*
 * Raises BadArguments for an argument array longer than `count`; a value that is not an array
 * passes.
 */
#include "web/bind.h"

namespace zelmo::bind_detail {

void refuse_extra(const json& args, size_t count) {
  if (args.is_array() && args.size() > count)
    throw BadArguments("引数が多すぎます（" + std::to_string(count) + " 個まで）");
}

}  // namespace zelmo::bind_detail
