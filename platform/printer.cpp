/*
 * Gives the whole program one shared high-resolution printer, built on first use.
 */
#include "platform/printer.h"

#include <QPrinter>

namespace platform {

QPrinter& printer() {
    // A function-local static is constructed once, on the first call.
    static QPrinter instance(QPrinter::HighResolution);
    return instance;
}

}  // namespace platform
