// The plot window: shows the persistent image the plot renderer draws into. The image
// survives repaints; a resize makes a new image of the new size and asks for a redraw.
//
// The mouse changes the program's plot view (display/plot_view.h): a rectangle dragged with
// the left button zooms into it, the wheel zooms about the cursor, the middle button or a
// Shift+left drag pans, a double-click returns to the plot's own limits; each change asks
// for a redraw. The cursor's position goes out for the status bar's readout.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QRubberBand;

namespace quelm {
class PlotView;
}

namespace quelm::gui {

class FormPlot : public QWidget {
    Q_OBJECT
  public:
    explicit FormPlot(QWidget* parent = nullptr);

    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

    // Makes the image the size of the window (white) when it is not already.
    void FitImage();
    // Shows what was drawn into the image since the last call.
    void Present() {
        stale_ = false;
        update();
    }
    // The image was made new (a resize) and nothing has been drawn into it since.
    bool Stale() const { return stale_; }

    // What the legend drawn into the image shows: one line per curve in its colour.
    struct LegendLine {
        QColor colour;
        QString text;
    };
    void SetLegend(std::vector<LegendLine> lines);
    const std::vector<LegendLine>& Legend() const { return legend_; }

    // The frame of the last drawing (logical pixels): a crosshair follows the pointer inside
    // it, with the readout of `readout` beside it (empty: no crosshair).
    void SetFrame(const QRectF& frame) { frame_ = frame; }
    const QRectF& Frame() const { return frame_; }
    void SetReadout(std::function<QString(QPointF)> readout) { readout_ = std::move(readout); }
    // Where the crosshair stands; none when the pointer is outside the frame.
    std::optional<QPointF> Crosshair() const { return crosshair_; }
    QString CrosshairText() const;

    // The view the mouse changes (kept sized like the window); `allowed` says whether it may
    // change now (not while a run owns the curves).
    void SetView(PlotView* view, std::function<bool()> allowed);

  signals:
    // The window changed size: the image is new and empty, the curves must be drawn again.
    void redrawRequested();
    // The mouse zoomed, panned or reset the view: the curves must be drawn again.
    void viewChanged();
    // The pointer moved over the plot (logical pixels), or left it.
    void cursorMoved(QPointF position);
    void cursorLeft();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool MayChange() const;

    QImage image_;
    std::vector<LegendLine> legend_;
    QRectF frame_;
    std::function<QString(QPointF)> readout_;
    std::optional<QPointF> crosshair_;
    bool stale_ = false;
    PlotView* view_ = nullptr;
    std::function<bool()> allowed_;
    enum class Drag { kNone, kZoom, kPan } drag_ = Drag::kNone;
    QPoint dragStart_;
    QPoint dragLast_;
    QRubberBand* band_ = nullptr;
};

}  // namespace quelm::gui
