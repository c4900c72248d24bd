// Draws the 50 × 50 icons of the full-screen viewer's control bar into the folder given on the
// command line: previousfile.png, previouspage.png, nextpage.png, nextfile.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

#include <runtime_folder.h>

namespace {

const int kSize = 50;

// A white triangle pointing left or right, its tip at x.
QPainterPath triangle(double tipX, double baseX) {
    QPainterPath path;
    path.moveTo(tipX, 25);
    path.lineTo(baseX, 13);
    path.lineTo(baseX, 37);
    path.closeSubpath();
    return path;
}

// Grey disc with white marks; pointing right is the mirror image of pointing left.
QImage icon(bool twoTriangles, bool withBar, bool right) {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (right) {
        painter.translate(kSize, 0);
        painter.scale(-1, 1);
    }
    painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
    painter.setBrush(QColor(60, 60, 60, 220));
    painter.drawEllipse(QRectF(2, 2, kSize - 4, kSize - 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (twoTriangles) {
        painter.drawPath(triangle(14, 25));
        painter.drawPath(triangle(25, 36));
    } else {
        painter.drawPath(triangle(17, 32));
    }
    if (withBar) painter.drawRect(QRectF(11, 13, 3, 24));
    return image;
}

} // namespace

int main(int argc, char** argv) {
    vl::ensureRuntimeFolder();
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_view_icons <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const struct {
        const char* name;
        QImage image;
    } icons[] = {{"previousfile.png", icon(true, true, false)},
                 {"previouspage.png", icon(false, false, false)},
                 {"nextpage.png", icon(false, false, true)},
                 {"nextfile.png", icon(true, true, true)}};
    for (const auto& entry : icons) {
        if (!entry.image.save(folder + QLatin1Char('/') + QLatin1String(entry.name), "PNG")) {
            std::fprintf(stderr, "make_view_icons: cannot write %s\n", entry.name);
            return 1;
        }
    }
    return 0;
}
