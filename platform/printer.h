#pragma once
// The application's one printer: Print Setup changes it, a window's Print prints on it.
// Tests point it at a PDF file so that printing works headless.
class QPrinter;

namespace platform {

QPrinter& printer();

}  // namespace platform
