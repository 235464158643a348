#include "app/menu_bar.h"

#include "model/run_error.h"

namespace quelm {
namespace {

MenuItem Menu(std::string name, std::string caption, std::vector<MenuItem> items,
              bool enabled = true) {
    return {std::move(name), std::move(caption), enabled, std::move(items), {}};
}

MenuItem Command(std::string name, std::string caption, bool enabled = true,
                 std::string shortcut = {}) {
    return {std::move(name), std::move(caption), enabled, {}, std::move(shortcut)};
}

// Depth-first; `path` receives the menus above the item found.
const MenuItem* FindIn(const std::vector<MenuItem>& items, const std::string& name,
                       std::vector<const MenuItem*>* path) {
    for (const MenuItem& item : items) {
        if (item.name == name) return &item;
        if (path) path->push_back(&item);
        if (const MenuItem* found = FindIn(item.items, name, path)) return found;
        if (path) path->pop_back();
    }
    return nullptr;
}

void CollectCommands(const std::vector<MenuItem>& items, std::vector<std::string>& out) {
    for (const MenuItem& item : items) {
        if (item.items.empty())
            out.push_back(item.name);
        else
            CollectCommands(item.items, out);
    }
}

}  // namespace

MenuBar::MenuBar() {
    // Item names and captions are addressed by scripts and known to users; the odd ones
    // ("Mechamism", "Semi-intergrate", mnuExperimental for Chemicals) stay as they are:
    // docs/naming.md.
    menus_ = {
        Menu("mnuFile", "&File",
             {Command("mnuSave", "&Save..."),
              Command("mnuOpenSession", "&Open Session...", true, "Ctrl+O"),
              Command("mnuSaveSession", "Save Sessio&n...", true, "Ctrl+S"),
              Command("mnuImport", "&Import Data..."),
              Command("mnuImportData", "Import &Data...", true, "Ctrl+I"),
              Command("mnuExport", "&Export Data..."),
              Command("mnuExportPlot", "Export P&lot...", true, "Ctrl+E"),
              Command("mnuCopyto", "&Copy to Clipboard", true, "Ctrl+C"),
              Command("mnuPrint", "&Print", true, "Ctrl+P"),
              Command("mnuExit", "E&xit", true, "Ctrl+Q")}),
        // Undo and redo of the commands that change curves (app/curve_history.h).
        Menu("mnuEdit", "&Edit",
             {Command("mnuUndo", "&Undo", false, "Ctrl+Z"),
              Command("mnuRedo", "&Redo", false, "Ctrl+Y")}),
        Menu("mnuInput", "&Input",
             {Command("mnuTech", "&Techniques..."), Command("mnuMechamism", "&Mechamism..."),
              Command("mnuInstrument", "&Instrument..."),
              Command("mnuExperimental", "&Chemicals...")}),
        Menu(
            "mnuRun", "&Run",
            {Command("mnuSimulate", "&Simulate", true, "F5"),
             Command("mnuManualFit", "&Manual Fit"), Command("mnuAutoFit", "&Auto Fit", true, "F6"),
             Command("mnuManualSeparate", "M&anual Separate"),
             Command("mnuAutoSeparate", "Auto S&eparate"),
             Command("mnuGlobalFit", "&Global Fit of All Measured Curves"),
             Command("mnuApplyFit", "Appl&y Fitted Values")}),
        // A command on the menu bar itself, beside the Run menu, so one click (or Alt+S, or
        // Esc) reaches it while a run goes on; its access key would clash with Simulate's in
        // the Run menu. Available only during a run of the desktop program (a script waits
        // for every command, so there it has nothing to stop).
        Command("mnuStop", "&Stop", false),
        Menu("mnuDisplay", "&Display",
             {Command("mnuOption", "&Option..."), Command("mnuPlot", "&Plot", true, "Ctrl+R"),
              Command("mnuCurveList", "C&urve List"), Command("mnuCurveTable", "Curve T&able"),
              Command("mnuNextCurve", "&Next Curve"), Command("mnuTime", "&Time"),
              Command("mnuClear", "&Clear")},
             false),
        Menu("mnuData", "&Analysis",
             {Command("mnuFindPeak", "&Find Peak"), Command("mnuPeakBaseline", "Peak &Baseline..."),
              Command("mnuFindHalfwaveE", "Find &Halfwave E"),
              Command("mnuTheoPeak", "&Theoretical Peak", false),
              Command("mnuSemi", "&Semi-differentiate"), Command("mnuSemiInte", "S&emi-intergrate"),
              Command("mnuDerivative", "&Differentiate"), Command("mnuIntegral", "&Integrate"),
              Menu("mnuXData", "&X Data",
                   {Command("mnu1000X", "1000X"), Command("mnu10X", "10X"),
                    Command("mnu01X", "0.1X"), Command("mnu0001X", "0.001X"),
                    Command("mnuMinusX", "-X")}),
              Menu("mnuYData", "&Y Data",
                   {Command("mnu1000Y", "1000Y"), Command("mnu10Y", "10Y"),
                    Command("mnu01Y", "0.1Y"), Command("mnu0001Y", "0.001Y"),
                    Command("mnuMinusY", "-Y")})},
             false),
        Menu("mnuHelp", "&Help",
             {Command("mnuContents", "&Contents", true, "F1"), Command("mnuAbout", "&About...")}),
    };
}

const MenuItem* MenuBar::Find(const std::string& name) const {
    return FindIn(menus_, name, nullptr);
}

MenuItem& MenuBar::Item(const std::string& name) {
    const MenuItem* item = FindIn(menus_, name, nullptr);
    if (!item) throw RunError("Unknown menu item " + name);
    return const_cast<MenuItem&>(*item);  // the item lives in menus_, which is ours to change
}

bool MenuBar::Available(const std::string& name) const {
    std::vector<const MenuItem*> path;
    const MenuItem* item = FindIn(menus_, name, &path);
    if (!item || !item->enabled) return false;
    for (const MenuItem* above : path)
        if (!above->enabled) return false;
    return true;
}

bool MenuBar::Enabled(const std::string& name) const {
    const MenuItem* item = Find(name);
    if (!item) throw RunError("Unknown menu item " + name);
    return item->enabled;
}

void MenuBar::SetEnabled(const std::string& name, bool enabled) {
    MenuItem& item = Item(name);
    if (item.enabled == enabled) return;
    item.enabled = enabled;
    ++version_;
    if (OnChange) OnChange();
}

std::vector<std::string> MenuBar::CommandNames() const {
    std::vector<std::string> out;
    CollectCommands(menus_, out);
    return out;
}

}  // namespace quelm
