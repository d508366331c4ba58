#include "host/TForm2.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "host/TMainFrame.h"
#include "platform/fileversion.h"

namespace host {

namespace {

// The maker's contact lines, shown above the versions.
const char* const kContactLines[] = {
    "Quarnel Instruments Ltd",
    "Unit 4, Corvane Business Park",
    "Millbridge",
    "MB4 7QT",
    "",
    "Telephone: +44 1632 960418",
    "Fax: +44 1632 960419",
    "Web: www.quarnel.example",
    "E-mail: support@quarnel.example",
    "",
};
const char* const kNotice = "Copyright (c) Quarnel Instruments Ltd. All rights reserved.";

}  // namespace

TForm2::TForm2(TMainFrame& mainFrame) : Form(QStringLiteral("TForm2")), mainFrame_(mainFrame) {
    declare(Image1, "Image1");
    declare(Memo1, "Memo1");
    publish("CloseAbout", platform::NotifyEvent([this](platform::Component* s) { CloseAbout(s); }));
    publish("FormShow", platform::NotifyEvent([this](platform::Component* s) { FormShow(s); }));
    setFormStyle(Style::Dialog);
    load(QStringLiteral(":/host/forms/TForm2.yaml"));
    window()->setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // The memo is disabled, so that nobody types into it; a click on it is the box's click,
    // which closes the box.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(Memo1->widget())) {
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Disabled, but as legible as an enabled memo.
        QPalette palette = memo->palette();
        palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
        memo->setPalette(palette);
    }
}

void TForm2::CloseAbout(platform::Component*) {
    Close();
}

void TForm2::FormShow(platform::Component*) {
    setWidth(Image1->Width());
    Memo1->clear();
    for (const char* line : kContactLines) Memo1->addLine(QString::fromUtf8(line));
    Memo1->addLine(QStringLiteral("Release: ") + mainFrame_.ReleaseText);
    Memo1->addLine(QStringLiteral("Utility: ") + VersionInfo(platform::applicationFile()));
    if (mainFrame_.LoadedPackage != QStringLiteral("0"))
        Memo1->addLine(QStringLiteral("Plugin:  ") + mainFrame_.MeterModel + QStringLiteral(" ") +
                       mainFrame_.MeterVersion + QStringLiteral(" : ") +
                       VersionInfo(mainFrame_.LoadedPackage));
    Memo1->addLine(QString::fromUtf8(kNotice));
    fitMemo();
    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window()->move(area.center() - window()->rect().center());
    }
}

// The memo cannot be scrolled (it is disabled): it and the box grow until every line
// shows, long lines wrapped at the memo's width as the memo wraps them.
void TForm2::fitMemo() {
    auto* memo = qobject_cast<QPlainTextEdit*>(Memo1->widget());
    if (!memo) return;
    const int margin = int(std::ceil(memo->document()->documentMargin()));
    const qreal wrapWidth = std::max(1, Memo1->Width() - 2 * memo->frameWidth() - 2 * margin);
    QTextOption option;
    option.setWrapMode(memo->wordWrapMode());
    int rows = 0;
    // Every block of the memo's text counts, the empty one after the last line end too.
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), memo->font());
        layout.setTextOption(option);
        layout.beginLayout();
        int n = 0;
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
            row.setLineWidth(wrapWidth);
            ++n;
        }
        layout.endLayout();
        rows += std::max(1, n);
    }
    const int needed =
        rows * QFontMetrics(memo->font()).lineSpacing() + 2 * margin + 2 * memo->frameWidth() + 2;
    if (needed <= Memo1->Height()) return;
    const int above = Height() - Memo1->Height();
    Memo1->setHeight(needed);
    setHeight(above + needed);
}

QString TForm2::VersionInfo(const QString& FileName) {
    return platform::fileVersion(FileName);
}

}  // namespace host
