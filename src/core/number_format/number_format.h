#pragma once
// The number format of every result grid: the pattern FormatMuster ("0", or "0." and
// one "0" per decimal place) and how a number is written with it. Rounding works on the
// value's decimal form to 18 significant digits and rounds a 5 away from zero; the
// separator is always "."; a negative value that rounds to zero has no sign.
#include <string>
#include <string_view>

namespace dv {

struct Workspace;

// "0" for 0 places, else "0." followed by d zeros.
std::string FormatPatternFor(int decimals);

// Number of decimal places a pattern asks for (the zeros after its ".").
int DecimalPlaces(std::string_view pattern);

// x written with the given number of decimal places (d >= 0).
std::string FormatFloat(int decimals, double x);
// Appends the same text to out (no allocation when out has room).
void FormatFloatAppend(int decimals, double x, std::string& out);
// x written with a pattern.
inline std::string FormatFloat(std::string_view pattern, double x) {
    return FormatFloat(DecimalPlaces(pattern), x);
}

// The change of the decimal-places spin edit: a value below 0 becomes 0 (the caller's
// value is corrected), FormatMuster is built afresh from it. Returns the label text.
std::string SpinEdit1Change(Workspace& ws, int& value);

}  // namespace dv

namespace dv {

// The form of a number in the tidy tables and machine-readable outputs: without decimals
// (decimals < 0) the shortest text that reads back to the same double, as std::to_chars
// writes it with no format given ("1", "0.1", "1e-04"); with decimals >= 0 exactly that
// many, rounded as the grids round.
void AppendMachineNumber(std::string& out, double x, int decimals = -1);

}  // namespace dv
