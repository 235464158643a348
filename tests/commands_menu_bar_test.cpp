// The menu bar checked by what it does for the user and for scripts, not by a copy of it:
// every item runs a command and every command has an item; names and access keys are
// unambiguous; the items that work on curves wait for the first curve; the captions that
// scripts, messages and users depend on stay as they are. A new item needs no change here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/headless_platform.h"
#include "app/menu_bar.h"
#include "app/program_state.h"
#include "model/run_error.h"

namespace quelm {
namespace {

// Commands a script can run that have no menu item (none today). A name added here is
// documented in docs/naming.md or the manual's script section.
const std::set<std::string> kScriptOnly = {};

// Items of one menu that share an access key as users have always known them (docs/naming.md):
// the key moves between them and Enter runs the one it stands on.
const std::set<std::set<std::string>> kSharedAccessKeys = {{"mnuAutoFit", "mnuManualSeparate"}};

// Every menu and item below `items`, depth first.
void Walk(const std::vector<MenuItem>& items, const std::function<void(const MenuItem&)>& visit) {
    for (const MenuItem& item : items) {
        visit(item);
        Walk(item.items, visit);
    }
}

std::string WithoutAccessKey(std::string caption) {
    std::erase(caption, '&');
    return caption;
}

// The names of the commands inside the menu `menu`, submenus included.
std::set<std::string> CommandsUnder(const MenuBar& bar, const std::string& menu) {
    std::set<std::string> names;
    Walk(bar.Find(menu)->items, [&](const MenuItem& item) {
        if (item.items.empty()) names.insert(item.name);
    });
    return names;
}

TEST(MenuBar, EveryItemRunsACommandAndEveryCommandHasAnItem) {
    ProgramState state;
    std::set<std::string> items;
    for (const std::string& name : state.menuBar.CommandNames()) {
        EXPECT_TRUE(items.insert(name).second) << name << " stands twice in the menus";
        EXPECT_EQ(state.Commands().count(name), 1u) << name << " runs no command";
    }
    for (const auto& [name, command] : state.Commands())
        EXPECT_TRUE(items.count(name) || kScriptOnly.count(name))
            << "the command " << name << " has no menu item";
    EXPECT_FALSE(state.RunCommand("mnuNoSuchItem"));
}

TEST(MenuBar, NamesAndAccessKeysAreUnambiguous) {
    const MenuBar bar;
    std::set<std::string> names;
    Walk(bar.Menus(), [&](const MenuItem& item) {
        EXPECT_EQ(item.name.rfind("mnu", 0), 0u) << item.name;
        EXPECT_TRUE(names.insert(item.name).second) << item.name << " is used twice";
        EXPECT_EQ(bar.Find(item.name), &item);
        EXPECT_FALSE(WithoutAccessKey(item.caption).empty()) << item.name;
        // At most one access key, marking a character.
        const std::size_t mark = item.caption.find('&');
        if (mark != std::string::npos) {
            EXPECT_LT(mark + 1, item.caption.size()) << item.name;
            EXPECT_EQ(item.caption.find('&', mark + 1), std::string::npos) << item.name;
        }
    });
    // Within one menu (and on the bar itself) each access key opens one item.
    std::function<void(const std::string&, const std::vector<MenuItem>&)> keysOf =
        [&](const std::string& menu, const std::vector<MenuItem>& items) {
            std::map<char, std::string> keys;
            for (const MenuItem& item : items) {
                const std::size_t mark = item.caption.find('&');
                if (mark != std::string::npos && mark + 1 < item.caption.size()) {
                    const char key = static_cast<char>(
                        std::tolower(static_cast<unsigned char>(item.caption[mark + 1])));
                    const auto [at, fresh] = keys.emplace(key, item.name);
                    EXPECT_TRUE(fresh || kSharedAccessKeys.count({item.name, at->second}))
                        << menu << ": " << item.name << " and " << at->second
                                       << " share the access key " << key;
                }
                if (!item.items.empty()) keysOf(item.name, item.items);
            }
        };
    keysOf("the menu bar", bar.Menus());
    EXPECT_EQ(bar.Find("mnuNothing"), nullptr);
    EXPECT_FALSE(bar.Available("mnuNothing"));
    EXPECT_THROW(bar.Enabled("mnuNothing"), RunError);
    MenuBar changed;
    EXPECT_THROW(changed.SetEnabled("mnuNothing", true), RunError);
}

// Before the first curve nothing that works on curves can be chosen: the Display and Analysis
// menus are closed, everything else is open. A simulation or an import opens them. Stop waits
// for a run of the desktop program, Theoretical Peak for the analytic simulation (the program
// starts digital), whatever the curves.
TEST(MenuBar, CurveItemsWaitForTheFirstCurve) {
    const std::string measured =
        testing::TempDir() + std::to_string(getpid()) + "_menu_bar_first_curve.csv";
    {
        std::ofstream csv(measured);
        for (int i = 0; i < 41; ++i) csv << 0.4 - 0.01 * i << ", " << 1e-6 * i << "\n";
    }
    const struct {
        const char* what;
        std::function<void(ProgramState&, ScriptedFileDialog&)> firstCurve;
    } cases[] = {
        {"a simulation", [](ProgramState& s, ScriptedFileDialog&) { s.RunCommand("mnuSimulate"); }},
        {"an import",
         [&](ProgramState& s, ScriptedFileDialog& files) {
             files.names.push_back(measured);
             s.RunCommand("mnuImport");
         }},
    };
    // Stop waits for a run, Theoretical Peak for a technique, Redo for an undo.
    const std::set<std::string> waitForOther = {"mnuStop", "mnuTheoPeak", "mnuRedo"};
    for (const auto& c : cases) {
        MessageLog messages;
        ScriptedFileDialog files;
        ProgramState state(Platform{&messages, &files});
        const MenuBar& bar = state.menuBar;
        std::set<std::string> curveItems = CommandsUnder(bar, "mnuDisplay");
        curveItems.merge(CommandsUnder(bar, "mnuData"));
        ASSERT_FALSE(curveItems.empty());
        curveItems.insert("mnuUndo");  // the first curve is a change to undo
        for (const std::string& name : bar.CommandNames())
            EXPECT_EQ(bar.Available(name), !curveItems.count(name) && !waitForOther.count(name))
                << name << " before " << c.what;
        c.firstCurve(state, files);
        ASSERT_TRUE(messages.messages.empty()) << c.what << ": " << messages.messages.front();
        ASSERT_EQ(state.store->CurveCount, 1) << c.what;
        for (const std::string& name : bar.CommandNames())
            EXPECT_EQ(bar.Available(name), !waitForOther.count(name))
                << name << " after " << c.what;
        state.formMech.CheckDigital.SetValue(false);
        EXPECT_TRUE(bar.Available("mnuTheoPeak")) << c.what;
    }
}

// Scripts address these items by name and users know the captions letter for letter, slips
// included (docs/naming.md).
TEST(MenuBar, CompatibilityNamesAndCaptionsStay) {
    const MenuBar bar;
    for (const char* name : {"mnuExperimental", "mnuSave", "mnuImport", "mnuImportData"})
        EXPECT_NE(bar.Find(name), nullptr) << name;
    const std::pair<const char*, const char*> captions[] = {{"mnuMechamism", "&Mechamism..."},
                                                            {"mnuSemiInte", "S&emi-intergrate"}};
    for (const auto& [name, caption] : captions) {
        ASSERT_NE(bar.Find(name), nullptr) << name;
        EXPECT_EQ(bar.Find(name)->caption, caption) << name;
    }
}

// A curve command that fails says so under its menu item's caption, the one the user chose,
// and leaves the curve as it was.
TEST(MenuBar, AFailingCurveCommandIsNamedByItsCaption) {
    const struct {
        const char* item;
        bool overflow;  // the scalings overflow; the transforms meet a potential step of zero
    } cases[] = {{"mnu1000Y", true},  {"mnu10Y", true},         {"mnu1000X", true},
                 {"mnu10X", true},    {"mnuSemi", false},       {"mnuSemiInte", false},
                 {"mnuDerivative", false}};
    for (const auto& c : cases) {
        MessageLog messages;
        ProgramState state(Platform{&messages});
        ASSERT_TRUE(state.RunCommand("mnuSimulate"));
        CurveStore& store = *state.store;
        const int curve = store.CurrentCurve;
        if (c.overflow)
            for (int i = 1; i <= store.NP; ++i)
                store.X(i) = store.Y(i, curve) = i % 2 ? -1e308 : 1e308;
        else
            store.X(2) = store.X(1);
        const double x = store.X(2), y = store.Y(2, curve);
        messages.messages.clear();
        EXPECT_TRUE(state.RunCommand(c.item));
        ASSERT_EQ(messages.messages.size(), 1u) << c.item;
        const std::string caption = WithoutAccessKey(state.menuBar.Find(c.item)->caption);
        EXPECT_EQ(messages.messages[0].rfind(caption + " Error: ", 0), 0u) << messages.messages[0];
        EXPECT_EQ(store.X(2), x) << c.item;
        EXPECT_EQ(store.Y(2, curve), y) << c.item;
    }
}

TEST(MenuBar, EnablingAMenuMakesItsItemsAvailableButNotADisabledItem) {
    MenuBar bar;
    int changes = 0;
    bar.OnChange = [&] { ++changes; };
    bar.SetEnabled("mnuData", true);
    EXPECT_TRUE(bar.Available("mnuSemi"));
    EXPECT_TRUE(bar.Available("mnu1000Y"));
    EXPECT_FALSE(bar.Available("mnuTheoPeak"));
    bar.FlipEnabled("mnuTheoPeak");
    EXPECT_TRUE(bar.Available("mnuTheoPeak"));
    bar.SetEnabled("mnuData", true);  // no change, no notice
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace quelm
