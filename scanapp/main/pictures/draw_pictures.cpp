// Draws the main window's pictures at build time: the action icons, the window logo and the page
// list's scroll-bar and default-item pictures; lists them, with an animation drawn elsewhere, for the
// resource compiler. Usage: draw_pictures <output folder> [waiting animation]
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

#include <runtime_folder.h>
#include <functional>

namespace {

const QColor kInk(45, 70, 110);
const QColor kAccent(30, 140, 220);
const QColor kPaper(250, 250, 250);

// A new QImage has undefined pixels, so it is cleared before anything is painted on it.
QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Draws a sheet with text lines. Pen and brush stay changed afterwards, as with the other helpers
// here, so a caller sets its own again before drawing on.
void page(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 160, 175), 1));
    // Lines start 5 below the top edge, 4 apart, and stop short of 3 above the bottom: a sheet
    // from y = 3 to 21 gets them at 8, 12 and 16.
    for (qreal y = r.top() + 5; y < r.bottom() - 3; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// Draws a line with a filled head. The two points must differ, since the direction is divided by
// their distance.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    // u points along the arrow and n across it, both of length 1. From (4,12) to (20,12) u is
    // (1,0) and n is (0,1), so the head has its tip at (22,12) and its base corners at (14,17) and
    // (14,7). The tip lies 2 beyond the end point, so callers leave that much room.
    const QPointF u = d / len, n(-u.y(), u.x());
    QPolygonF head(QVector<QPointF>{to + u * 2, to - u * 6 + n * 5, to - u * 6 - n * 5});
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(head);
}

// The sign picks the strokes in the lens: "-" gives the horizontal one, "+" adds the vertical one
// to it, and "1" gives a single, slightly longer upright.
void magnifier(QPainter& p, const QString& sign) {
    p.setPen(QPen(kInk, 2.5));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(QPen(kAccent, 2));
    if (sign.contains('-') || sign.contains('+')) p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
    if (sign.contains('+')) p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
    if (sign == "1") p.drawLine(QPointF(9.5, 6), QPointF(9.5, 13));
}

void rotate(QPainter& p, bool clockwise) {
    page(p, QRectF(7, 8, 10, 13));
    p.setPen(QPen(kAccent, 2));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(3, 2, 18, 12);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. Clockwise
    // therefore runs from 160 degrees back by 140 to 20, ending on the right; the other way runs
    // from 20 to 160, ending on the left. The head is placed at that end.
    p.drawArc(arc, clockwise ? 160 * 16 : 20 * 16, clockwise ? -140 * 16 : 140 * 16);
    const QPointF tip = clockwise ? QPointF(20, 7) : QPointF(4, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPolygon(
        QPolygonF(QVector<QPointF>{tip + QPointF(0, 4), tip + QPointF(-3, -1), tip + QPointF(3, -1)}));
}

void scanner(QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(200, 210, 225));
    p.drawRoundedRect(QRectF(2, 12, 20, 8), 2, 2);
    // Drawn after the body, so that the sheet covers the body's upper edge and seems to stick out
    // of it; the light line then goes below the sheet's bottom at y = 14.
    page(p, QRectF(6, 2, 12, 12));
    p.setPen(QPen(kAccent, 2));
    p.drawLine(QPointF(4, 16), QPointF(20, 16));
}

// The name is a path below images/image_rsc, folder included; it gives both the file and its
// resource alias.
struct Icon {
    const char* name;
    std::function<void(QPainter&)> draw;
};

QStringList g_written; // relative names, for the resource list

// Writes one picture, in the format its suffix names, and notes its path for the resource list. A
// failed write ends the program with code 1, so no list is written that names a picture which
// could not be saved. Missing folders are made first.
void save(const QImage& image, const QString& path) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    g_written << path;
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QImage bar(int w, int h, const QColor& fill, const QColor& edge) {
    QImage image = blank(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    // The half-pixel inset puts the 1 wide edge on whole pixels: for a width of 200 the outline
    // runs from 0.5 to 199.5 and covers the first and last columns exactly.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    return image;
}

// Direction counts quarter turns clockwise from up: 0 up, 1 right, 2 down, 3 left. The names in
// main()'s arrows array follow the same order.
QImage arrowButton(int direction, const QColor& fill) {
    QImage image = blank(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), fill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 100, 115));
    QPolygonF up(QVector<QPointF>{{8, 4.5}, {12.5, 10.5}, {3.5, 10.5}});
    QTransform t;
    // The last call acts on the points first: the centre is moved to the origin, the triangle is
    // turned, then moved back. With direction 1 the tip (8,4.5) becomes (0,-3.5), then (3.5,0),
    // then (11.5,8), pointing right.
    t.translate(8, 8);
    t.rotate(90 * direction);
    t.translate(-8, -8);
    p.drawPolygon(t.map(up));
    return image;
}

} // namespace

int main(int argc, char** argv) {
    vl::ensureRuntimeFolder();
    // The platform is picked when the application object is built, so this must come first; the
    // drawing then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is built, which takes Qt's own options out of argc.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: draw_pictures <output folder> [waiting animation]\n");
        return 2;
    }
    // The closing slash counts in out.size(), which is cut off each path below to make the alias.
    const QString out = QString::fromLocal8Bit(argv[1]) + "/";

    const Icon icons[] = {
        {"actions/open.png",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(QColor(240, 200, 90));
             p.drawPolygon(QPolygonF(QVector<QPointF>{{2, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 20}, {2, 20}}));
         }},
        {"actions/save.png",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(kAccent);
             p.drawRect(QRectF(3, 3, 18, 18));
             p.setBrush(kPaper);
             p.drawRect(QRectF(7, 3, 10, 7));
             p.drawRect(QRectF(6, 14, 12, 7));
         }},
        {"actions/saveAs.png",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(kAccent);
             // Smaller than the disk of the save icon, to leave the lower right corner for the pen
             // stroke.
             p.drawRect(QRectF(3, 3, 15, 15));
             p.setBrush(kPaper);
             p.drawRect(QRectF(6, 3, 9, 6));
             p.setPen(QPen(QColor(220, 120, 30), 2.5));
             p.drawLine(QPointF(13, 21), QPointF(21, 13));
         }},
        {"actions/close.png",
         [](QPainter& p) {
             p.setPen(QPen(QColor(200, 50, 50), 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(6, 6), QPointF(18, 18));
             p.drawLine(QPointF(18, 6), QPointF(6, 18));
         }},
        {"actions/settings.png",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             for (int i = 0; i < 8; ++i) {
                 // Each tooth starts again from the unturned painter; without save and restore the
                 // shifts and turns would add up.
                 p.save();
                 p.translate(12, 12);
                 p.rotate(45 * i);
                 p.drawRect(QRectF(-2, -10, 4, 5));
                 p.restore();
             }
             // The disc has radius 7 and hides the inner ends of the teeth, which reach from 5 to
             // 10 from the centre; 3 of each stay visible.
             p.drawEllipse(QRectF(5, 5, 14, 14));
             p.setBrush(kPaper);
             p.drawEllipse(QRectF(9, 9, 6, 6));
         }},
        {"actions/scan.png", [](QPainter& p) { scanner(p); }},
        {"actions/scanInto.png",
         [](QPainter& p) {
             scanner(p);
             arrow(p, QPointF(12, 6), QPointF(20, 2), QColor(220, 120, 30));
         }},
        {"actions/fullscreen.png",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(3, 5, 18, 14));
             arrow(p, QPointF(9, 11), QPointF(5, 7), kAccent);
             arrow(p, QPointF(15, 13), QPointF(19, 17), kAccent);
         }},
        {"actions/zoom-fitscreen.png",
         [](QPainter& p) {
             page(p, QRectF(5, 3, 14, 18));
             p.setPen(QPen(kAccent, 2));
             // page() leaves its paper brush set, which would fill this frame and cover the sheet.
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(2, 2, 20, 20));
         }},
        {"actions/zoom-fitwidth.png",
         [](QPainter& p) {
             page(p, QRectF(5, 3, 14, 18));
             arrow(p, QPointF(12, 12), QPointF(2, 12), kAccent);
             arrow(p, QPointF(12, 12), QPointF(22, 12), kAccent);
         }},
        {"actions/zoom-origin.png", [](QPainter& p) { magnifier(p, "1"); }},
        {"actions/zoom-in.png", [](QPainter& p) { magnifier(p, "+"); }},
        {"actions/zoom-out.png", [](QPainter& p) { magnifier(p, "-"); }},
        {"actions/previousfile.png", [](QPainter& p) { arrow(p, QPointF(20, 12), QPointF(4, 12), kInk); }},
        {"actions/nextfile.png", [](QPainter& p) { arrow(p, QPointF(4, 12), QPointF(20, 12), kInk); }},
        {"actions/previouspage.png",
         [](QPainter& p) {
             page(p, QRectF(9, 3, 12, 18));
             arrow(p, QPointF(14, 12), QPointF(2, 12), kAccent);
         }},
        {"actions/nextpage.png",
         [](QPainter& p) {
             page(p, QRectF(3, 3, 12, 18));
             arrow(p, QPointF(10, 12), QPointF(22, 12), kAccent);
         }},
        {"actions/sortpages.png",
         [](QPainter& p) {
             page(p, QRectF(2, 4, 9, 13));
             page(p, QRectF(13, 7, 9, 13));
             arrow(p, QPointF(6, 21), QPointF(17, 21), kAccent);
         }},
        {"actions/contrast.png",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(kPaper);
             p.drawEllipse(QRectF(3, 3, 18, 18));
             p.setBrush(kInk);
             // Half a turn anticlockwise from twelve o'clock, so the left half is dark.
             p.drawPie(QRectF(3, 3, 18, 18), 90 * 16, 180 * 16);
         }},
        {"actions/rotate-anticlockwise.png", [](QPainter& p) { rotate(p, false); }},
        {"actions/rotate-clockwise.png", [](QPainter& p) { rotate(p, true); }},
        {"actions/cut.png",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 2));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(3, 14, 6, 6));
             p.drawEllipse(QRectF(15, 14, 6, 6));
             p.drawLine(QPointF(8, 15), QPointF(17, 3));
             p.drawLine(QPointF(16, 15), QPointF(7, 3));
         }},
        {"actions/imageEdit.png",
         [](QPainter& p) {
             page(p, QRectF(3, 3, 14, 18));
             p.setPen(QPen(QColor(220, 120, 30), 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(11, 19), QPointF(21, 7));
         }},
        {"actions/admin.png",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kInk);
             p.drawEllipse(QRectF(8, 2, 8, 8));
             // The upper half of an 18 wide circle, cut flat at y = 20, gives the shoulders.
             p.drawChord(QRectF(3, 11, 18, 18), 0, 180 * 16);
         }},
        {"action/btnHelp.png",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kAccent);
             p.drawEllipse(QRectF(2, 2, 20, 20));
             p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
             p.setBrush(Qt::NoBrush);
             // The hook of the question mark: from the bottom of the oval anticlockwise over the
             // right side and the top to the left. It begins at (12,13), where the stem below
             // joins it.
             p.drawArc(QRectF(8, 6, 8, 7), -90 * 16, 270 * 16);
             p.drawLine(QPointF(12, 13), QPointF(12, 14.5));
             // A point drawn with a round cap shows as a dot as wide as the pen.
             p.drawPoint(QPointF(12, 18));
         }},
    };
    for (const Icon& icon : icons) {
        QImage image = blank(24, 24);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        icon.draw(p);
        // Painting must be finished before the image is saved, and the painter would otherwise
        // live on to the end of the loop body.
        p.end();
        save(image, out + "images/image_rsc/" + icon.name);
    }

    // Window logo: a blue page with a scan line.
    QImage logo = blank(64, 64);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        p.setBrush(kPaper);
        p.drawRect(QRectF(18, 10, 28, 40));
        p.setPen(QPen(QColor(220, 120, 30), 4));
        p.drawLine(QPointF(12, 36), QPointF(52, 36));
    }
    save(logo, out + "images/image_rsc/logo/logo.ico");

    // Page list pictures.
    const QString scroll = out + "images/image_rsc/scroll/";
    QImage defItem = blank(120, 120);
    {
        QPainter p(&defItem);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(190, 190, 190), 2));
        p.setBrush(QColor(245, 245, 245));
        p.drawRect(QRectF(25, 10, 70, 100));
        p.setPen(QPen(QColor(210, 210, 210), 3));
        // Six grey lines, at y = 30 to 90, inside the sheet that spans 10 to 110.
        for (int y = 30; y < 100; y += 12)
            p.drawLine(35, y, 85, y);
    }
    save(defItem, scroll + "defItemImage.png");
    QImage null = blank(16, 16);
    null.fill(QColor(235, 235, 235));
    save(null, scroll + "nullScrollImage.png");
    // Needs no blank(), because fill() sets every pixel at once.
    QImage hTrack(200, 16, QImage::Format_ARGB32);
    hTrack.fill(QColor(235, 235, 235));
    save(hTrack, scroll + "hScrollImage.png");
    QImage vTrack(16, 200, QImage::Format_ARGB32);
    vTrack.fill(QColor(235, 235, 235));
    save(vTrack, scroll + "vScrollImage.png");
    const char* states[3] = {"Normal", "Hot", "Push"};
    const QColor buttonFill[3] = {QColor(235, 235, 235), QColor(215, 225, 240), QColor(190, 205, 230)};
    const QColor sliderFill[3] = {QColor(190, 190, 195), QColor(160, 170, 185), QColor(130, 145, 170)};
    const char* arrows[4] = {"top_", "right_", "bottom_", "left_"};
    // Each state gives four arrow buttons and two sliders, 18 pictures in all. State and direction
    // pick colour and name by the same index, so the arrays must keep matching orders: s = 1 and d
    // = 2 write bottom_Hot.png.
    for (int s = 0; s < 3; ++s) {
        for (int d = 0; d < 4; ++d)
            save(arrowButton(d, buttonFill[s]), scroll + arrows[d] + states[s] + ".png");
        // The edge is the fill with its brightness divided by 1.3, so it follows any change of the
        // fill.
        save(bar(200, 16, sliderFill[s], sliderFill[s].darker(130)),
             scroll + "hScrollSlider_" + states[s] + ".png");
        save(bar(16, 200, sliderFill[s], sliderFill[s].darker(130)),
             scroll + "vScrollSlider_" + states[s] + ".png");
    }

    // The resource list: every picture under its own path, as ":/images/..." and ":images/...".
    QFile qrc(out + "main_pictures.qrc");
    // Written last, when g_written holds every picture saved above.
    if (!qrc.open(QIODevice::WriteOnly)) return 1;
    QByteArray text = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n <qresource prefix=\"/\">\n";
    // With the output folder "gen", gen/images/image_rsc/scroll/top_Hot.png gets the alias
    // images/image_rsc/scroll/top_Hot.png, so resource names do not depend on where the pictures
    // were built.
    for (const QString& path : g_written)
        text += "  <file alias=\"" + path.mid(out.size()).toUtf8() + "\">" + path.toUtf8() + "</file>\n";
    // The animation is only named in the list, under a fixed alias; it is neither opened nor
    // copied here. Without the second argument the list has no such entry.
    if (argc == 3)
        text += "  <file alias=\"images/image_rsc/logo/waiting.gif\">" + QByteArray(argv[2]) + "</file>\n";
    text += " </qresource>\n</RCC>\n";
    return qrc.write(text) == text.size() ? 0 : 1;
}
