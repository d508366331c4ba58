#include "host/TForm2.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <functional>

#include "host/TMainFrame.h"
#include "platform/errors.h"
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

// Closes the box on Escape, Enter and Return, whichever of its widgets the key reaches (the
// memo takes the keys it gets itself): it watches the application's keys for the box's window.
class CloseKeys : public QObject {
  public:
    CloseKeys(QWidget* box, std::function<void()> close) : QObject(box), box_(box), close_(std::move(close)) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress && widget && widget->window() == box_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                platform::guarded(close_);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* box_;
    std::function<void()> close_;
};

}  // namespace

TForm2::TForm2(TMainFrame& mainFrame) : Form(QStringLiteral("TForm2")), mainFrame_(mainFrame) {
    declare(Image1, "Image1");
    declare(Memo1, "Memo1");
    publish("CloseAbout", platform::NotifyEvent([this](platform::Component* s) { CloseAbout(s); }));
    publish("FormShow", platform::NotifyEvent([this](platform::Component* s) { FormShow(s); }));
    setFormStyle(Style::Dialog);
    load(QStringLiteral(":/host/forms/TForm2.yaml"));
    window()->setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // The memo is read only and never takes the focus, so that nobody types into it; a
    // click on its text is the box's click, which closes the box. Lines that do not fit
    // its height scroll with its scroll bar.
    Memo1->setTabStop(false);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(Memo1->widget())) {
        memo->setFocusPolicy(Qt::NoFocus);
        memo->setTextInteractionFlags(Qt::NoTextInteraction);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // Escape and Enter close the box as a click does.
    new CloseKeys(window(), [this] { CloseAbout(this); });
}

void TForm2::CloseAbout(platform::Component*) {
    Close();
}

void TForm2::FormShow(platform::Component*) {
    // The box keeps its client area: the picture with the memo across the whole width
    // below it.
    setBounds(Left(), Top(), ClientWidth, ClientHeight);
    Memo1->clear();
    for (const char* line : kContactLines) Memo1->addLine(QString::fromUtf8(line));
    Memo1->addLine(QStringLiteral("Release: ") + mainFrame_.ReleaseText);
    Memo1->addLine(QStringLiteral("Utility: ") + VersionInfo(platform::applicationFile()));
    if (mainFrame_.LoadedPackage != QStringLiteral("0"))
        Memo1->addLine(QStringLiteral("Plugin:  ") + mainFrame_.MeterModel + QStringLiteral(" ") +
                       mainFrame_.MeterVersion + QStringLiteral(" : ") +
                       VersionInfo(mainFrame_.LoadedPackage));
    Memo1->addLine(QString::fromUtf8(kNotice));
    if (auto* memo = qobject_cast<QPlainTextEdit*>(Memo1->widget())) memo->verticalScrollBar()->setValue(0);
    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window()->move(area.center() - window()->rect().center());
    }
}

QString TForm2::VersionInfo(const QString& FileName) {
    return platform::fileVersion(FileName);
}

}  // namespace host
