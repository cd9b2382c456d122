// A short plain cell is written as it is: the quick look must never call a cell plain that
// the full escaping changes, or a table would lose an escape or a quote.
#include <gtest/gtest.h>

#include <string>

#include "export/text_encoding.h"

namespace dv {
namespace {

// What the full escaping makes of a cell: is it written unchanged?
bool UnchangedByEscaping(const std::string& cell, bool csv) {
    std::string out;
    AppendEscapedCell(out, cell, csv ? CellEscape::Csv : CellEscape::Tsv);
    return out == cell && !(csv && CsvNeedsQuotes(cell));
}

TEST(ShortAndPlain, AgreesWithTheFullEscapingForEveryByteAndPlace) {
    for (bool csv : {false, true})
        for (int len = 1; len <= 8; ++len)
            for (int at = 0; at < len; ++at)
                for (int b = 0; b < 256; ++b) {
                    std::string cell(static_cast<size_t>(len), '7');
                    cell[static_cast<size_t>(at)] = static_cast<char>(b);
                    // Never plain where the escaping changes the cell; among printable
                    // bytes, plain exactly where it does not (control bytes the escaping
                    // may keep go the full way, which is merely slower).
                    const bool plain = ShortAndPlain(cell, csv);
                    const bool unchanged = UnchangedByEscaping(cell, csv);
                    if (b >= 0x20 && b < 0x7F)
                        ASSERT_EQ(plain, unchanged) << "csv=" << csv << " length " << len << " byte " << b << " at " << at;
                    else
                        ASSERT_FALSE(plain) << "csv=" << csv << " length " << len << " byte " << b << " at " << at;
                }
}

TEST(ShortAndPlain, LongAndEmptyCells) {
    EXPECT_FALSE(ShortAndPlain("123456789", false));  // more than eight bytes: the full way
    EXPECT_TRUE(ShortAndPlain("12345678", false));
    EXPECT_TRUE(ShortAndPlain("", false));
    EXPECT_TRUE(ShortAndPlain("-0.50000", true));
    EXPECT_FALSE(ShortAndPlain("1,5", true));
    EXPECT_TRUE(ShortAndPlain("1,5", false));
}

}  // namespace
}  // namespace dv
