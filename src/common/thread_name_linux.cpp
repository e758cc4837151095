/*
 * Cuts the name beforehand, because pthread_setname_np refuses longer names instead of shortening
 * them.
 */
#include <pthread.h>

#include <string>

#include "common/thread_name.h"

namespace zelmo {

void set_thread_name(std::string_view name) {
  const std::string cut(name.substr(0, 15));
  (void)pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace zelmo
