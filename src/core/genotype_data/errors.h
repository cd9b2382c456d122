#pragma once
// A failure that ends the current operation. what() is the exact German message the
// user sees in the general error report; whatever the operation changed before the
// failure stays changed.
#include <stdexcept>
#include <string>

namespace dv {

class Fehler : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace dv
