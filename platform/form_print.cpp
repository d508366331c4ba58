// A form printed: its active page, whole, scaled onto a printer page.
#include <QDir>
#include <QMainWindow>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <algorithm>

#include "platform/errors.h"
#include "platform/form.h"

namespace platform {

namespace {

// Why a page could not be started on device, in the words of the message shown.
QString printNotStarted(QPagedPaintDevice* device) {
    const auto* printer = dynamic_cast<QPrinter*>(device);
    if (printer && !printer->outputFileName().isEmpty())
        return QStringLiteral("The page was not printed: the file \"%1\" cannot be written.")
            .arg(QDir::toNativeSeparators(printer->outputFileName()));
    if (printer && !printer->printerName().isEmpty())
        return QStringLiteral("The page was not printed: the printer \"%1\" cannot be started.")
            .arg(printer->printerName());
    if (printer)
        return QStringLiteral(
            "The page was not printed: no printer is ready. Choose one in File, Print Setup.");
    return QStringLiteral("The page was not printed: the page cannot be started.");
}

}  // namespace

// What a print of the form shows: the active page of a page control that fills the client
// area, whole, however little of it the window shows and wherever the page is scrolled; the
// client area itself when no page control fills it.
QWidget* Form::printedArea() const {
    for (Control* c : Controls()) {
        auto* pages = dynamic_cast<PageControl*>(c);
        if (!pages || !pages->Visible() || pages->getAlign() != Align::Client) continue;
        TabSheet* page = pages->ActivePage();
        if (!page) break;
        // A page that a docked scroll box fills holds its controls in that box: the print is
        // the box's content, whole (as large as the controls in it reach).
        std::vector<Control*> shown;
        for (Control* child : page->Controls())
            if (child->Visible()) shown.push_back(child);
        if (shown.size() == 1 && shown.front()->getAlign() == Align::Client)
            if (auto* box = dynamic_cast<ScrollBox*>(shown.front())) return box->clientWidget();
        QWidget* sheet = page->widget();
        // The page is at least as large as its placed controls reach (its minimum size), also
        // while the area it scrolls in has not been laid out since the window was resized.
        const QSize whole = sheet->size().expandedTo(sheet->minimumSize());
        if (whole != sheet->size()) sheet->resize(whole);
        return sheet;
    }
    return client_;
}

void Form::Print(QPagedPaintDevice* device) {
    if (!device || !frameGuard_) return;
    QWidget* area = printedArea();
    QSize size = area->size();
    if (size.isEmpty()) return;
    QPixmap image(size);
    image.fill(Qt::white);
    area->render(&image);
    // A PDF printer without a file to write to cannot start. Starting it anyway leaves it
    // active: it would take no settings from Print Setup and start no print again.
    const auto* printer = dynamic_cast<QPrinter*>(device);
    if (printer && printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty())
        throw Error(printNotStarted(device));
    QPainter painter;
    if (!painter.begin(device)) throw Error(printNotStarted(device));
    QRect page = painter.viewport();
    double scale = std::min(double(page.width()) / size.width(), double(page.height()) / size.height());
    QSize target(int(size.width() * scale), int(size.height() * scale));
    painter.drawPixmap(QRect(page.topLeft(), target), image);
}

}  // namespace platform
