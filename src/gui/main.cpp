#include <QApplication>

#include "display/text_output.h"
#include "gui/mdi_form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelm"));
    quelm::ResultText resultText;
    quelm::gui::MDIForm1 window(resultText);
    window.show();
    return QApplication::exec();
}
