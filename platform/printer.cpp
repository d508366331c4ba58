#include "platform/printer.h"

#include <QPaintEngine>
#include <QPrinter>

namespace platform {

QPrinter& printer() {
    static QPrinter instance(QPrinter::HighResolution);
    return instance;
}

void endFailedPrint(QPrinter& printer) {
    if (printer.printerState() != QPrinter::Active) return;
    if (QPaintEngine* engine = printer.paintEngine()) engine->end();
}

}  // namespace platform
