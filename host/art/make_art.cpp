// Draws the host's pictures: the tool bar icons, the main window's logo (JPEG) and the
// About box picture. Run by hand when the art changes; the results are kept in host/images.
//
//   g++ -std=c++20 -fPIC host/art/make_art.cpp -o /tmp/make_art \
//       $(pkg-config --cflags --libs Qt6Gui) && QT_QPA_PLATFORM=offscreen /tmp/make_art host/images
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <functional>

namespace {

// Shared palette: kInk outlines everything, kAccent fills the save and help icons and the logo's
// second line, kAmber marks check marks, the meter's bar graph and the underline rules.
const QColor kInk(40, 52, 72);
const QColor kAccent(0, 122, 160);
const QColor kAmber(232, 150, 20);
const QColor kPaper(250, 250, 246);

// ARGB32 cleared to transparent, so only the drawn shapes show and the icon takes on whatever
// background it is placed on.
QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// Each icon is a 24 by 24 transparent image saved as tool<index>.png in dir; index 3 gives
// "tool3.png". The painter is ended before saving so every stroke is in the image.
void icon(const QString& dir, int index, const std::function<void(QPainter&)>& draw) {
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    img.save(QString("%1/tool%2.png").arg(dir).arg(index));
}

// A dark rounded case whose top half holds a red display inset by 2. For the upload and download
// rect (12.5, 2.5, 10, 8) the display is x 14.5, y 4.5, 6 wide and 2 high.
void meterBox(QPainter& p, QRectF r) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(70, 78, 90));
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(QColor(200, 40, 30));
    p.setPen(Qt::NoPen);
    p.drawRect(r.adjusted(2, 2, -2, -r.height() / 2));
}

// The head is built from a line running back from the tip at `to` toward `from`. Turning copies of
// it by plus and minus 35 degrees and cutting them to length 5 gives two strokes that meet at the
// tip, whichever way the arrow points.
void arrow(QPainter& p, QPointF from, QPointF to, QColor c) {
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    QLineF l(to, from);
    QLineF a = l;
    a.setLength(5);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(5);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// Order matters: the top sheet is drawn first so the grey body covers its lower part, then the
// output sheet lies over the body. The two short lines on the output sheet stand for printed text.
void printer(QPainter& p) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 3, 10, 7));
    p.setBrush(QColor(170, 176, 186));
    p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 14, 10, 7));
    p.setPen(QPen(kInk, 0.8));
    p.drawLine(QPointF(9, 17), QPointF(15, 17));
    p.drawLine(QPointF(9, 19), QPointF(14, 19));
}

void makeIcons(const QString& dir) {
    icon(dir, 0, [](QPainter& p) {  // open: a folder
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(2.5, 6.5, 19, 13));
        p.drawRect(QRectF(2.5, 4.5, 7, 2));
        p.setBrush(QColor(250, 220, 120));
        QPolygonF flap{{5, 10}, {22, 10}, {20, 19.5}, {2.5, 19.5}};
        p.drawPolygon(flap);
    });
    icon(dir, 1, [](QPainter& p) {  // save: a disk
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3.5, 10, 6));
        p.setBrush(QColor(220, 224, 230));
        p.drawRect(QRectF(6.5, 13, 11, 7.5));
    });
    icon(dir, 2, [](QPainter& p) {  // close: a cross
        p.setPen(QPen(QColor(190, 40, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
    icon(dir, 3, [](QPainter& p) { printer(p); });  // print
    // The check mark is drawn after the printer so it sits on top, reaching out to the icon's
    // right edge at x 22.
    icon(dir, 4, [](QPainter& p) {                  // printer setup: printer and a check mark
        printer(p);
        p.setPen(QPen(kAmber, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 7), QPointF(17, 10));
        p.drawLine(QPointF(17, 10), QPointF(22, 3));
    });
    icon(dir, 5, [](QPainter& p) {  // upload: from the meter to the computer
        meterBox(p, QRectF(12.5, 2.5, 10, 8));
        arrow(p, QPointF(15, 12), QPointF(7, 20), QColor(20, 140, 60));
    });
    icon(dir, 6, [](QPainter& p) {  // download: to the meter
        meterBox(p, QRectF(12.5, 2.5, 10, 8));
        arrow(p, QPointF(4, 21), QPointF(13, 12), QColor(200, 90, 10));
    });
    icon(dir, 7, [](QPainter& p) {  // connected: plug in socket, green
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(40, 170, 70));
        p.drawRoundedRect(QRectF(4.5, 8.5, 15, 7), 2, 2);
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(1, 12), QPointF(4.5, 12));
        p.drawLine(QPointF(19.5, 12), QPointF(23, 12));
    });
    icon(dir, 8, [](QPainter& p) {  // disconnected: plug apart, red
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(200, 50, 40));
        p.drawRoundedRect(QRectF(2.5, 8.5, 7, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(14.5, 8.5, 7, 7), 1.5, 1.5);
        p.setPen(QPen(kInk, 1.6));
        p.drawLine(QPointF(9.5, 10.5), QPointF(11.5, 10.5));
        p.drawLine(QPointF(9.5, 13.5), QPointF(11.5, 13.5));
    });
    icon(dir, 9, [](QPainter& p) {  // help: a question mark in a circle
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        QFont f("DejaVu Sans", 11, QFont::Bold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2.5, 2.5, 19, 19), Qt::AlignCenter, "?");
    });
}

// A stylised panel meter with a bar graph, beside the product name.
void drawMeter(QPainter& p, QRectF r) {
    p.setPen(QPen(kInk, 2));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(92, 100, 114));
    g.setColorAt(1, QColor(54, 60, 72));
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);
    // The display is inset 10 on three sides and leaves the lower 42% of the case for the bar
    // graph and knobs. For the logo's 106-high case that is 106 - 20 - 44.52 = 41.48 high, so the
    // digits get font size int(41.48 * 0.55) = 22.
    QRectF display = r.adjusted(10, 10, -10, -r.height() * 0.42);
    p.setBrush(QColor(20, 10, 10));
    p.drawRect(display);
    QFont f("DejaVu Sans Mono", int(display.height() * 0.55), QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(255, 70, 50));
    p.drawText(display, Qt::AlignCenter, "1234.5");
    for (int i = 0; i < 10; ++i) {
        // Ten segments share the case width less 24, each 3 narrower than its step to leave a gap.
        // At width 170 the step is 14.6 and a segment 11.6 wide; segments sit 0.32 of the height
        // above the bottom and are 0.1 of it tall.
        QRectF seg(r.left() + 12 + i * (r.width() - 24) / 10.0, r.bottom() - r.height() * 0.32,
                   (r.width() - 24) / 10.0 - 3, r.height() * 0.1);
        p.setPen(Qt::NoPen);
        // Segments 0 to 6 are green, 7 and 8 amber, and the last one red.
        p.setBrush(i < 7 ? QColor(40, 200, 90) : (i < 9 ? kAmber : QColor(220, 50, 40)));
        p.drawRect(seg);
    }
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(200, 204, 210));
        // Four knobs 22 apart along the bottom, centred 12 above it; at case width 140 the last
        // one ends at x 104 inside the case.
        p.drawEllipse(QPointF(r.left() + 22 + i * 22, r.bottom() - 12), 5, 5);
    }
}

void makeLogo(const QString& dir) {
    // RGB32 filled white rather than transparent, because the logo is saved as JPEG, which has no
    // alpha channel.
    QImage img(640, 130, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawMeter(p, QRectF(20, 12, 170, 106));
    p.setPen(kInk);
    p.setFont(QFont("DejaVu Sans", 40, QFont::Bold));
    p.drawText(QRectF(215, 8, 420, 66), Qt::AlignLeft | Qt::AlignVCenter, "Quarnel");
    p.setPen(kAccent);
    p.setFont(QFont("DejaVu Sans", 22));
    p.drawText(QRectF(218, 70, 420, 40), Qt::AlignLeft | Qt::AlignVCenter, "Corvane meter utility");
    p.setPen(QPen(kAmber, 4));
    p.drawLine(QPointF(218, 116), QPointF(620, 116));
    p.end();
    // The explicit "JPG" format and quality 90 (of 100) are passed rather than left to the file
    // suffix and default quality.
    img.save(dir + "/logo.jpg", "JPG", 90);
}

void makeAbout(const QString& dir) {
    // The gradient fills the whole 401 by 160 image, so the kPaper fill only shows if that fill is
    // removed; the meter and the white text are then drawn over it.
    QImage img(401, 160, QImage::Format_RGB32);
    img.fill(kPaper);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 401, 0);
    g.setColorAt(0, QColor(0, 92, 130));
    g.setColorAt(1, QColor(0, 150, 190));
    p.fillRect(QRect(0, 0, 401, 160), g);
    drawMeter(p, QRectF(16, 24, 140, 92));
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 26, QFont::Bold));
    p.drawText(QRectF(170, 28, 225, 48), Qt::AlignLeft | Qt::AlignVCenter, "Corvane");
    p.setFont(QFont("DejaVu Sans", 12));
    p.drawText(QRectF(172, 76, 225, 24), Qt::AlignLeft | Qt::AlignVCenter, "Meter configuration utility");
    p.setPen(QPen(kAmber, 3));
    p.drawLine(QPointF(172, 108), QPointF(385, 108));
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 9));
    p.drawText(QRectF(172, 116, 225, 20), Qt::AlignLeft | Qt::AlignVCenter, "Quarnel Instruments");
    p.end();
    img.save(dir + "/about.png");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Without an argument the pictures are written to the current folder; the folder must already
    // exist, since QImage::save does not create it and its failures are not checked.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    makeIcons(dir);
    makeLogo(dir);
    makeAbout(dir);
    return 0;
}
