#pragma once
// A failure that ends the current operation. what() is the exact German message the
// user sees in the general error report; whatever the operation changed before the
// failure stays changed.
#include <stdexcept>
#include <string>
#include <string_view>

namespace dv {

class Fehler : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text taken from a file, made fit to stand inside a message: every control byte
// (below 32, and 127) and NUL becomes \xNN with two upper-case hex digits, so that a
// message is never cut at a NUL nor broken by a line end or an escape sequence.
std::string DruckbarerText(std::string_view text);

}  // namespace dv
