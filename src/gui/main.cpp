#include <QApplication>

#include "gui/desktop.h"
#include "gui/mdi_form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelm"));
    quelm::gui::Desktop desktop;
    desktop.Window().show();
    return QApplication::exec();
}
