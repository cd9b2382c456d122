#pragma once
// A failure that ends the current operation. what() is the exact German message the
// user sees in the general error report; whatever the operation changed before the
// failure stays changed.
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace dv {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    Error(const std::string& message, std::string place) : std::runtime_error(message), place_(std::move(place)) {}
    // A failed file operation: the system's error number beside the message.
    Error(const std::string& message, std::string place, int systemError)
        : std::runtime_error(message), place_(std::move(place)), systemError_(systemError) {}

    // Where it happened, shown as a line of its own under the message: the file of a
    // file error ("Datei: ..."), the line of a reading error ("Zeile 12"), the
    // population, sample and locus of a conversion error. Empty when not known.
    const std::string& place() const { return place_; }
    // The place is set where it is known best, the innermost first: an outer handler
    // that knows less leaves a place already set as it is.
    void setPlace(std::string place) {
        if (place_.empty()) place_ = std::move(place);
    }

    // The system's error number of a failed file operation (0: none), from which the
    // command line gives the reason in its own words.
    int systemError() const { return systemError_; }

private:
    std::string place_;
    int systemError_ = 0;
};

// A text taken from a file, made fit to stand inside a message: every control byte
// (below 32, and 127) and NUL becomes \xNN with two upper-case hex digits, so that a
// message is never cut at a NUL nor broken by a line end or an escape sequence.
std::string PrintableText(std::string_view text);
// The full text of a failure for the user: the message, and where it happened on a
// second line when that is known (Windows-1252 like every text of the program).
inline std::string MessageOf(const std::exception& e) {
    std::string text = e.what();
    if (const auto* f = dynamic_cast<const Error*>(&e); f && !f->place().empty()) {
        text += '\n';
        text += f->place();
    }
    return text;
}

}  // namespace dv
