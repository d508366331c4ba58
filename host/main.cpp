// Utility: the main window and the About box, then the event loop until the user quits.
#include <QApplication>
#include <exception>

#include "host/TForm2.h"
#include "host/TMainFrame.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Utility"));
    int result = 0;
    try {
        host::MainFrame = new host::TMainFrame(QApplication::arguments());
        host::Form2 = new host::TForm2(*host::MainFrame);
        host::MainFrame->Show();
        result = app.exec();
    } catch (...) {
        platform::reportCurrentException();
        result = 1;
    }
    delete host::Form2;
    host::Form2 = nullptr;
    delete host::MainFrame;
    host::MainFrame = nullptr;
    return result;
}
