// The plot window: shows the persistent image the plot renderer draws into. The image
// survives repaints; a resize makes a new image of the new size and asks for a redraw.
#pragma once

#include <QImage>
#include <QWidget>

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
    void Present() { update(); }

  signals:
    // The window changed size: the image is new and empty, the curves must be drawn again.
    void redrawRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QImage image_;
};

}  // namespace quelm::gui
