// The QPainter drawing surface: user coordinates map onto the persistent image.
#include <QImage>
#include <QtTest>

#include "gui/qt_drawing_surface.h"
#include "gui_fixture.h"

using quelm::LineDash;
using quelm::gui::DarkPixels;
using quelm::gui::QtDrawingSurface;

// Every test runs on its own 200 x 100 image and its own surface, then reads the pixels of image_
// directly. The expected positions in the tests are worked out from that size.
class GuiSurfaceTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        image_ = QImage(200, 100, QImage::Format_RGB32);
        // The image starts black, so white pixels after a drawing can only come from Clear, and a
        // test that counts dark pixels has to call it first.
        image_.fill(Qt::black);
        presented_ = 0;
        surface_ = std::make_unique<QtDrawingSurface>([this]() -> QImage& { return image_; },
                                                      [this] { ++presented_; });
    }
    // init assigns a new image_ before it builds the next surface; without this reset the old
    // surface would still be alive while its image is replaced.
    void cleanup() { surface_.reset(); }

    void ClearWhitensAndFinishPresents();
    void UserCoordinatesMapToPixels_data();
    void UserCoordinatesMapToPixels();
    void DegenerateScaleKeepsThePreviousOne();
    void ShapesLandWhereTheCoordinatesSay();
    void DashedLineLeavesGaps();
    void TextStartsAtThePositionTopLeft();
    void HugeCoordinatesDoNotBreakTheDrawing();

  private:
    QImage image_;
    int presented_ = 0;
    // Declared after image_ and presented_, which its callbacks use, so it is destroyed before
    // them.
    std::unique_ptr<QtDrawingSurface> surface_;
};

void GuiSurfaceTest::ClearWhitensAndFinishPresents() {
    surface_->Clear();
    surface_->Finish();
    // Exactly one: a Clear that presented as well would make it 2.
    QCOMPARE(presented_, 1);
    QCOMPARE(DarkPixels(image_, image_.rect()), 0);
}

void GuiSurfaceTest::UserCoordinatesMapToPixels_data() {
    QTest::addColumn<QList<double>>("scale");  // left, top, right, bottom
    QTest::addColumn<QPointF>("user");
    QTest::addColumn<QPointF>("pixels");
    // y grows upwards as the plot sets it: top > bottom.
    QTest::newRow("y up") << QList<double>{-1, 1, 1, -1} << QPointF(0, 0) << QPointF(100, 50);
    // The user point (left, top) is the image's origin. In the row above, (0, 0) lies halfway
    // along both axes: (0 + 1) / 2 * 200 = 100 and (0 - 1) / (-2) * 100 = 50.
    QTest::newRow("corner") << QList<double>{-1, 1, 1, -1} << QPointF(-1, 1) << QPointF(0, 0);
    // x grows to the left when left > right.
    QTest::newRow("x reversed") << QList<double>{0.3, 2, -0.3, 0} << QPointF(0.3, 0)
                                << QPointF(0, 100);
    QTest::newRow("x reversed far")
        << QList<double>{0.3, 2, -0.3, 0} << QPointF(-0.3, 1) << QPointF(200, 50);
}

void GuiSurfaceTest::UserCoordinatesMapToPixels() {
    QFETCH(QList<double>, scale);
    QFETCH(QPointF, user);
    QFETCH(QPointF, pixels);
    surface_->SetScale(scale[0], scale[1], scale[2], scale[3]);
    const QPointF got = surface_->ToPixels(user.x(), user.y());
    QVERIFY2(qAbs(got.x() - pixels.x()) < 1e-9 && qAbs(got.y() - pixels.y()) < 1e-9,
             qPrintable(QString("%1,%2").arg(got.x()).arg(got.y())));
}

void GuiSurfaceTest::DegenerateScaleKeepsThePreviousOne() {
    surface_->SetScale(0, 1, 1, 0);
    // left equals right, so mapping x would divide by a width of zero.
    surface_->SetScale(0.5, 1, 0.5, 0);
    surface_->SetScale(0, qInf(), 1, 0);
    // Under the first scale, (1, 0) is right and bottom, hence the far corner (200, 100).
    QCOMPARE(surface_->ToPixels(1, 0), QPointF(200, 100));
}

void GuiSurfaceTest::ShapesLandWhereTheCoordinatesSay() {
    surface_->Clear();
    // Ten pixels to a unit both ways: 200 / 20 and 100 / 10. y = 2 falls on row (10 - 2) * 10 =
    // 80.
    surface_->SetScale(0, 10, 20, 0);
    surface_->Pixel(5, 5);              // (50, 50)
    surface_->Line(0, 2, 20, 2);        // row 80
    surface_->Rectangle(12, 8, 18, 6);  // x 120..180, y 20..40
    surface_->Finish();
    QVERIFY(qGray(image_.pixel(50, 50)) < 128);
    QVERIFY(DarkPixels(image_, QRect(0, 79, 200, 3)) >= 195);
    // An open rectangle: its edges are drawn, its inside stays white.
    QVERIFY(DarkPixels(image_, QRect(119, 19, 63, 3)) >= 55);
    QCOMPARE(DarkPixels(image_, QRect(125, 25, 50, 10)), 0);
}

void GuiSurfaceTest::DashedLineLeavesGaps() {
    surface_->Clear();
    surface_->SetScale(0, 10, 20, 0);
    surface_->SetLineStyle(LineDash::kDashed);
    surface_->Line(0, 8, 20, 8);  // row 20
    surface_->SetLineStyle(LineDash::kSolid);
    surface_->Line(0, 2, 20, 2);  // row 80
    surface_->Finish();
    const int dashed = DarkPixels(image_, QRect(0, 19, 200, 3));
    // The lower limit shows that dashes were drawn, the upper one that gaps remain.
    QVERIFY2(dashed > 40 && dashed < 180, qPrintable(QString::number(dashed)));
    QVERIFY(DarkPixels(image_, QRect(0, 79, 200, 3)) >= 195);
}

void GuiSurfaceTest::TextStartsAtThePositionTopLeft() {
    surface_->Clear();
    surface_->SetScale(0, 10, 20, 0);
    surface_->MoveTo(10, 5);  // (100, 50)
    surface_->Text("E /V");
    surface_->Finish();
    QVERIFY(DarkPixels(image_, QRect(100, 50, 60, 20)) > 10);
    // Were the position taken as the baseline, the letters would stand above row 50 and darken
    // this area.
    QCOMPARE(DarkPixels(image_, QRect(0, 0, 200, 48)), 0);
    QCOMPARE(DarkPixels(image_, QRect(0, 0, 98, 100)), 0);
}

void GuiSurfaceTest::HugeCoordinatesDoNotBreakTheDrawing() {
    surface_->Clear();
    surface_->SetScale(0, 10, 20, 0);
    // The end lies 1e301 pixels to the right, far outside the range of an int.
    surface_->Line(0, 5, 1e300, 5);
    // Ordered comparisons with NaN are false, so a plain range check may not catch this start.
    surface_->Line(qQNaN(), 1, 5, 1);
    surface_->Pixel(5, 5);
    surface_->Finish();
    QVERIFY(qGray(image_.pixel(50, 50)) < 128);
}

QTEST_MAIN(GuiSurfaceTest)
#include "gui_surface_test.moc"
