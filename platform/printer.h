#pragma once
// The application's one printer: Print Setup changes it, a window's Print prints on it.
// Tests point it at a PDF file so that printing works headless.
class QPrinter;

namespace platform {

QPrinter& printer();

// After a print that could not start: a printer left active by the failed start (no printer
// ready) takes no new settings and starts no further print; this ends that start, so that
// Print Setup and the next print work with the settings the printer had.
void endFailedPrint(QPrinter& printer);

}  // namespace platform
