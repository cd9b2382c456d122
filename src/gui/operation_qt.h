#pragma once
// How the two forms run an operation of the core: under the busy cursor, with the
// failure that ends it caught at the handler's boundary for the general error report.
#include <QString>

#include <functional>
#include <optional>

// The hourglass while an operation runs; back to normal also when it fails.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Runs the operation. Returns the message of the failure that ended it (a dv::Error's
// exact text and, on a second line, where it happened, decoded from Windows-1252;
// "Zu wenig Arbeitsspeicher (was)" when memory ran out, was naming the operation in
// Windows-1252), or nothing when it ran to its end.
std::optional<QString> FailureOf(const std::function<void()>& operation, const char* what = "");
