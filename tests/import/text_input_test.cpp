// The text layer of the importers: lines of every line end.
#include "import/text_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dv::import {
namespace {

// CR, LF and CR LF end a line alike, each once; a byte-order mark at the start is skipped.
TEST(ImportLines, CrLfAndCrLfEndALineAlike) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\rb\n\nc\r\n\r\nd", {"a", "", "b", "", "c", "", "d"}},
        {"\xEF\xBB\xBF" "a\rb", {"a", "b"}},
        {"\r", {""}},
        {"\r\n", {""}},
        {"", {}},
        {"x\ty,z\r", {"x\ty,z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        Lines lines(c.text);
        std::vector<std::string> got;
        std::string_view line;
        while (lines.next(line)) {
            got.emplace_back(line);
            EXPECT_EQ(lines.number(), got.size());
        }
        EXPECT_EQ(got, c.lines);
    }
}

}  // namespace
}  // namespace dv::import
