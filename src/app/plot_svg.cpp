#include "app/plot_svg.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/program_state.h"
#include "display/plot_curves.h"
#include "display/svg_surface.h"
#include "files/safe_file.h"

namespace quelm {

namespace {

bool EndsWith(const std::string& path, const char* ending) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ending;
}

}  // namespace

bool IsPngName(const std::string& path) {
    return EndsWith(path, ".png");
}

bool IsPdfName(const std::string& path) {
    return EndsWith(path, ".pdf");
}

PlotExport ExportPlot(ProgramState& state, const std::string& path, std::string* reason) {
    // The size and zoom of the plot window (640 x 480 without one).
    return ExportPlot(state, path, {state.plotView.Width(), state.plotView.Height(), 96}, reason);
}

PlotExport ExportPlot(ProgramState& state, const std::string& path, const PictureSize& size,
                      std::string* reason) {
    // The zoom of the plot window, the layout made for the picture's size; the window's
    // mapping stays the window's.
    SvgSurface svg(size.width, size.height);
    PlotFrame frame = state.DrawPlotOn(svg, false);
    if (!frame.ranged) return PlotExport::kNoData;
    std::string content;
    if (IsPngName(path) || IsPdfName(path)) {
        const bool png = IsPngName(path);
        std::optional<std::string> picture = state.platform.plotOutput->PlotPicture(
            png ? PictureFormat::kPng : PictureFormat::kPdf, size);
        if (!picture) {
            if (reason) *reason = png ? kPngNeedsWindow : kPdfNeedsWindow;
            return PlotExport::kWriteFailed;
        }
        content = std::move(*picture);
    } else {
        content = svg.Svg();  // the legend is the renderer's, as in the window
    }
    return ReplaceFileContent(path, content, reason) ? PlotExport::kWritten
                                                     : PlotExport::kWriteFailed;
}

}  // namespace quelm
