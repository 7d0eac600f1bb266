// Draws the action icons and the window icon into resources/img/.
// Run once after changing a drawing: tarvix_make_icons <folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>

namespace {

// Accent colour used for the search wave, the arrows and, darkened, elsewhere.
const QColor ink(0x96, 0xbe, 0x00);
const QColor dark(0x30, 0x30, 0x2a);

// Drawings use a 32-unit grid that is scaled to size, so the 64-pixel icon is the same drawing at
// twice the resolution. The image starts transparent, so anything left unpainted stays
// see-through.
void save(const QString &folder, const QString &name, int size, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    p.end();
    image.save(folder + QLatin1Char('/') + name);
}

// Round caps and joins keep thick strokes soft at line ends and corners.
QPen pen(const QColor &c, double w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Without an argument the images go into the current folder.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    save(folder, "fileopen.png", 32, [](QPainter &p) {
        p.setPen(pen(dark, 1.5));
        p.setBrush(QColor(0xe8, 0xc0, 0x50));
        // The folder's back, with its tab, is drawn first. The front flap below is painted over
        // it.
        p.drawPolygon(QPolygonF({{3, 8}, {12, 8}, {14, 11}, {29, 11}, {29, 27}, {3, 27}}));
        p.setBrush(QColor(0xf4, 0xd8, 0x80));
        p.drawPolygon(QPolygonF({{6, 15}, {31, 15}, {27, 27}, {3, 27}}));
    });
    save(folder, "save.png", 32, [](QPainter &p) {
        p.setPen(pen(dark, 1.5));
        p.setBrush(QColor(0x40, 0x70, 0xc0));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(0xd0, 0xd0, 0xd0));
        p.drawRect(QRectF(8, 18, 16, 10));
    });
    save(folder, "find.png", 32, [](QPainter &p) {
        p.setPen(pen(dark, 3));
        p.setBrush(QColor(0xd0, 0xe8, 0xff));
        p.drawEllipse(QPointF(13, 13), 8, 8);
        // The handle is drawn after the lens with the same thick pen.
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(pen(ink.darker(130), 1.5));
        QPainterPath wave;
        wave.moveTo(7, 13);
        wave.cubicTo(10, 6, 12, 20, 15, 13);
        wave.cubicTo(17, 9, 18, 15, 19, 13);
        // The brush is cleared so the closed-looking wave path is stroked, not filled.
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    });
    save(folder, "title.png", 32, [](QPainter &p) {
        p.setPen(pen(dark, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 5, 26, 22));
        p.setBrush(QColor(0x40, 0x70, 0xc0));
        p.drawRect(QRectF(3, 5, 26, 6));
    });
    save(folder, "grid.png", 32, [](QPainter &p) {
        p.setPen(pen(dark, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4, 4, 24, 24));
        QPen dots(dark, 1.5, Qt::DotLine);
        p.setPen(dots);
        // k from 1 to 3 gives lines at 10, 16 and 22, splitting the 24-unit square into four
        // 6-unit cells each way.
        for (int k = 1; k < 4; ++k) {
            p.drawLine(QPointF(4 + 6 * k, 4), QPointF(4 + 6 * k, 28));
            p.drawLine(QPointF(4, 4 + 6 * k), QPointF(28, 4 + 6 * k));
        }
    });
    save(folder, "zoom.png", 32, [](QPainter &p) {
        p.setPen(pen(dark, 2.5));
        p.drawLine(QPointF(3, 16), QPointF(29, 16));
        p.setBrush(dark);
        p.drawPolygon(QPolygonF({{3, 16}, {9, 11}, {9, 21}}));
        p.drawPolygon(QPolygonF({{29, 16}, {23, 11}, {23, 21}}));
        // End bars at both arrow tips make a span-between-limits symbol.
        p.drawLine(QPointF(3, 6), QPointF(3, 26));
        p.drawLine(QPointF(29, 6), QPointF(29, 26));
    });
    save(folder, "marker.png", 32, [](QPainter &p) {
        p.setPen(pen(dark, 1.5));
        p.setBrush(QColor(0xff, 0xd0, 0x00));
        p.drawPolygon(QPolygonF({{8, 4}, {24, 4}, {24, 20}, {16, 28}, {8, 20}}));
        p.setPen(pen(dark, 2));
        p.drawLine(QPointF(16, 8), QPointF(16, 20));
    });
    save(folder, "brightness.png", 32, [](QPainter &p) {
        p.setPen(pen(QColor(0xe0, 0xa0, 0x00), 2));
        // Eight rays, 45° apart, run from radius 10 to 14 around the centre. save and restore undo
        // each translate and rotate, so the turns do not accumulate.
        for (int k = 0; k < 8; ++k) {
            p.save();
            p.translate(16, 16);
            p.rotate(45 * k);
            p.drawLine(QPointF(0, 10), QPointF(0, 14));
            p.restore();
        }
        p.setPen(pen(dark, 1.5));
        p.setBrush(QColor(0xff, 0xd0, 0x00));
        // The sun disc is drawn after the rays with radius 7, inside the rays' inner end.
        p.drawEllipse(QPointF(16, 16), 7, 7);
    });
    save(folder, "left.png", 32, [](QPainter &p) {
        p.setPen(pen(dark, 1.5));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({{6, 16}, {22, 5}, {22, 27}}));
    });
    save(folder, "right.png", 32, [](QPainter &p) {
        p.setPen(pen(dark, 1.5));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({{26, 16}, {10, 5}, {10, 27}}));
    });
    save(folder, "icon_t64.png", 64, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1e, 0x1e, 0x1a));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
        // a sonogram-like column pattern with a bright carrier
        for (int x = 0; x < 12; ++x) {
            // Column 7 is the bright carrier at 255. The others get 40 + (37x mod 90), for example
            // 77 for x = 1 and 61 for x = 3. The level then scales a green-yellow that reaches
            // (150, 190, 0) at 255.
            const int level = (x == 7) ? 255 : 40 + (x * 37) % 90;
            p.setBrush(QColor(level * 150 / 255, level * 190 / 255, 0));
            // Twelve columns 2 units wide span x from 4 to 28.
            p.drawRect(QRectF(4 + 2 * x, 5, 2, 16));
        }
        p.setPen(pen(QColor(0xd9, 0x6c, 0x00), 2));
        p.setBrush(Qt::NoBrush);
        // A T shape: the bar, then a second subpath started by moveTo for the stem.
        QPainterPath t;
        t.moveTo(8, 24);
        t.lineTo(24, 24);
        t.moveTo(16, 24);
        t.lineTo(16, 29);
        p.drawPath(t);
    });
    return 0;
}
