#include "display/text_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelm {
namespace {

using Items = std::vector<PrintItem>;

TEST(FormatPrintLine, JoinsItemsAndMovesToPrintZones) {
    struct Case {
        Items items;
        std::string line;
    };
    const Case cases[] = {
        {{PrintItem::Text("time = "), PrintItem::Number(1.5), PrintItem::Text("s")},
         "time =  1.5 s"},
        {{}, ""},
        {{PrintItem::Text("Number of data point = ", ','), PrintItem::Number(121)},
         "Number of data point =       121 "},
        {{PrintItem::Text("E step = ", ','), PrintItem::Number(0.005)}, "E step =       .005 "},
        // An empty item followed by ',' skips a zone.
        {{PrintItem::Empty(','), PrintItem::Text("x")}, std::string(14, ' ') + "x"},
        {{PrintItem::Text("a", ','), PrintItem::Empty(','), PrintItem::Text("b")},
         "a" + std::string(27, ' ') + "b"},
        // Text that fills a zone exactly moves on to the zone after the next boundary.
        {{PrintItem::Text(std::string(14, 'a'), ','), PrintItem::Text("b")},
         std::string(14, 'a') + std::string(14, ' ') + "b"},
        // The separator of the last item is ignored.
        {{PrintItem::Text("x", ',')}, "x"},
        {{PrintItem::Number(-0.5, ','), PrintItem::Number(2)},
         "-.5" + std::string(11, ' ') + " 2 "},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatPrintLine(c.items), c.line);
}

TEST(FormatPrintLine, PositiveAndNegativeNumbersLineUp) {
    std::string up = FormatPrintLine({PrintItem::Text("I = ", ','), PrintItem::Number(1.25e-6)});
    std::string down = FormatPrintLine({PrintItem::Text("I = ", ','), PrintItem::Number(-1.25e-6)});
    EXPECT_EQ(up.size(), down.size());
    EXPECT_EQ(up.find("1.25E-06"), down.find("1.25E-06"));
    EXPECT_EQ(down.substr(14), "-1.25E-06 ");
}

TEST(ResultText, PrintsClearsAndTellsTheView) {
    ResultText result;
    std::vector<std::string> seen;
    int clears = 0;
    result.SetListener(
        {[&](const std::string& line) { seen.push_back(line); }, [&] { ++clears; }, nullptr});
    result.PrintResults({PrintItem::Text("first")});
    result.ClearResults();
    result.PrintResults({PrintItem::Text("second")});
    ASSERT_EQ(result.Lines().size(), 1u);
    EXPECT_EQ(result.Lines()[0], "second");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(result.Visible());
    result.ShowResults();
    EXPECT_TRUE(result.Visible());
}

}  // namespace
}  // namespace quelm
