#include "app/plot_svg.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/program_state.h"
#include "display/plot_curves.h"
#include "display/svg_surface.h"
#include "files/safe_file.h"

namespace quelm {

bool IsPngName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".png";
}

PlotExport ExportPlot(ProgramState& state, const std::string& path, std::string* reason) {
    // The size and zoom of the plot window (640 x 480 without one).
    SvgSurface svg(state.plotView.Width(), state.plotView.Height());
    PlotFrame frame = state.DrawPlotOn(svg);
    if (!frame.ranged) return PlotExport::kNoData;
    std::string content;
    if (IsPngName(path)) {
        std::optional<std::string> png = state.platform.plotOutput->PlotPng();
        if (!png) {
            if (reason) *reason = kPngNeedsWindow;
            return PlotExport::kWriteFailed;
        }
        content = std::move(*png);
    } else {
        content = svg.Svg();  // the legend is the renderer's, as in the window
    }
    return ReplaceFileContent(path, content, reason) ? PlotExport::kWritten
                                                     : PlotExport::kWriteFailed;
}

}  // namespace quelm
