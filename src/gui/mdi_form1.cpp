#include "gui/mdi_form1.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "display/text_output.h"
#include "gui/form_about.h"
#include "gui/form_plot.h"
#include "gui/form_result.h"

namespace quelm::gui {

MDIForm1::MDIForm1(ResultText& resultText, QWidget* parent)
    : QMainWindow(parent),
      area_(new QMdiArea(this)),
      plot_(new FormPlot),
      result_(new FormResult),
      about_(new FormAbout(this)) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Quelm for Windows"));
    area_->setObjectName(QStringLiteral("MDIClient"));
    area_->setBackground(QColor(0x80, 0x80, 0x80));
    setCentralWidget(area_);
    resize(1180, 860);

    plotWindow_ = AddChild(plot_, QRect(0, 0, 700, 540));
    resultWindow_ = AddChild(result_, QRect(700, 0, 460, 540));
    result_->Bind(resultText);
    connect(result_, &FormResult::showRequested, this, &MDIForm1::ShowResult);
}

MDIForm1::~MDIForm1() = default;

QMdiSubWindow* MDIForm1::AddChild(QWidget* child, const QRect& geometry) {
    QMdiSubWindow* window = area_->addSubWindow(child);
    window->setObjectName(child->objectName() + QStringLiteral("Window"));
    // Closing a child only hides it: its contents stay for the whole run and the next
    // command that needs it shows it again.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setGeometry(geometry);
    window->hide();
    return window;
}

void MDIForm1::ShowPlot() {
    plotWindow_->show();
    plot_->show();
}

void MDIForm1::ShowResult() {
    resultWindow_->show();
    result_->show();
}

}  // namespace quelm::gui
