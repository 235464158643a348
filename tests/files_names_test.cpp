#include <gtest/gtest.h>

#include "app/commands.h"
#include "files/file_names.h"
#include "files/session.h"

namespace quelm {
namespace {

TEST(FileNames, SaveDialogNamesGetTheFiltersExtension) {
    struct Case {
        const char* name;
        const char* filter;
        const char* saved;
        int chosen = 0;  // the file type picked in the dialog
    };
    const Case cases[] = {
        {"s1", kSessionFilter, "s1.qss"},
        {"/home/a/run 3", kSessionFilter, "/home/a/run 3.qss"},
        {"s1.qss", kSessionFilter, "s1.qss"},
        {"s1.txt", kSessionFilter, "s1.txt"},  // an extension of the user's own stays
        {"/data.v2/s1", kSessionFilter, "/data.v2/s1.qss"},
        {"C:\\data.v2\\plot", kPlotFilter, "C:\\data.v2\\plot.svg"},
        {"plot", kPlotFilter, "plot.png", 1},
        {"plot.svg", kPlotFilter, "plot.svg", 1},  // the name's own extension decides
        {"plot", kPlotFilter, "plot.pdf", 2},
        {"plot", kPlotFilter, "plot", 3},  // all files: none added
        {"plot", kPlotFilter, "plot", 7},  // no such entry
        {"curve", "csv|*.csv;*.txt|all|*.*", "curve.csv"},
        {"", kSessionFilter, ""},  // cancelled
        {"s1", "all|*.*", "s1"},
        {"s1", "", "s1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithDefaultExtension(c.name, c.filter, c.chosen), c.saved) << c.name;
}

}  // namespace
}  // namespace quelm
