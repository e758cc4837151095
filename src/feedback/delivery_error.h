// The failure of one delivery step (the draft file, the SMTP exchange, the
// HTTP request), carrying the short name of its kind that the user sees
// before the description. Plain value type; any thread.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace zelmo::feedback {

class DeliveryError : public std::runtime_error {
 public:
  DeliveryError(std::string kind, const std::string& description)
      : std::runtime_error(description), kind_(std::move(kind)) {}
  const std::string& kind() const { return kind_; }

 private:
  std::string kind_;
};

// The short name of a failure's kind: a delivery error's own, "エラー" for
// anything else, so every failure reads "{kind}: {description}".
inline std::string error_kind(const std::exception& e) {
  if (const auto* d = dynamic_cast<const DeliveryError*>(&e)) return d->kind();
  return "エラー";
}

}  // namespace zelmo::feedback
