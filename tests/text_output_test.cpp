#include "display/text_output.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    result.SetListener({[&](const std::string& line, const std::string&) { seen.push_back(line); },
                        [&] { ++clears; }, nullptr});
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

// Units and aligned tables are the window's: the printed lines, which files, scripts and the
// batch runner read, stay character for character as before.
TEST(ResultText, ShowsUnitsAndAlignedTablesWhilePrintingTheLinesAsBefore) {
    ResultText result;
    std::vector<std::string> shownSeen;
    result.SetListener(
        {[&](const std::string&, const std::string& shown) { shownSeen.push_back(shown); }, nullptr,
         nullptr});
    result.PrintResults({PrintItem::Text("Peak "), PrintItem::Number(1), PrintItem::Text(":", ','),
                         PrintItem::Text("Ep = "), PrintItem::Quantity(0.072, "V", ','),
                         PrintItem::Text("Ip = "), PrintItem::Quantity(-1.25e-6, "A")});
    EXPECT_EQ(result.Lines()[0], "Peak  1 :     Ep =  .072    Ip = -1.25E-06 ");
    EXPECT_EQ(result.ShownLines()[0], "Peak  1 :     Ep =  .072 V  Ip = -1.25E-06 A ");

    using Item = PrintItem;
    result.PrintTable(
        {{Item::Text("No.", ','), Item::Text("Parameter", ','), Item::Text("Fitted value", ','),
          Item::Text("Standard error")},
         {Item::Number(1, ','), Item::Text("D(1)", ','),
          Item::Quantity(1.00012345678901e-5, "cm^2/s", ','), Item::Quantity(2.5e-8, "cm^2/s")},
         {Item::Number(2, ','), Item::Text("k°(1)", ','), Item::Quantity(0.01, "cm/s", ','),
          Item::Quantity(-3e-4, "cm/s")}});
    // As printed: the 15-digit value runs into the next zone, so its header is not over it.
    EXPECT_EQ(result.Lines()[1].find("Standard error"), 42u);
    EXPECT_EQ(result.Lines()[2].find("2.5E-08"), 57u);
    // As shown: every column starts where its header starts, the units with the values.
    const std::vector<std::string>& shown = result.ShownLines();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shownSeen, shown);
    const auto column = [](const std::string& line, const std::string& cell) {
        // In characters, as a fixed-pitch font lays them out ("°" is two bytes).
        const std::string before = line.substr(0, line.find(cell));
        return std::count_if(before.begin(), before.end(),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    };
    EXPECT_EQ(column(shown[1], "Fitted value"), column(shown[2], " 1.00012345678901E-05 cm^2/s"));
    EXPECT_EQ(column(shown[1], "Fitted value"), column(shown[3], " .01 cm/s"));
    EXPECT_EQ(column(shown[1], "Standard error"), column(shown[2], " 2.5E-08 cm^2/s"));
    EXPECT_EQ(column(shown[1], "Standard error"), column(shown[3], "-.0003 cm/s")) << shown[3];
    EXPECT_EQ(column(shown[1], "Parameter"), column(shown[3], "k°(1)"));
    // A replayed line keeps its shown form; one without it is shown as printed.
    ResultText replay;
    replay.PrintLine(result.Lines()[0], &result.ShownLines()[0]);
    replay.PrintLine("kept");
    EXPECT_EQ(replay.ShownLines(), (std::vector<std::string>{shown[0], "kept"}));
}

}  // namespace
}  // namespace quelm
