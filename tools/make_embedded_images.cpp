// Paints Tempovia's embedded images and writes them as src/utils/assets_b64.cpp.
//
// Build and run by hand when a picture changes (not part of the normal build):
//   g++ -std=c++20 -fPIC tools/make_embedded_images.cpp -o /tmp/make_embedded_images \
//       $(pkg-config --cflags --libs Qt6Gui) && \
//   QT_QPA_PLATFORM=offscreen /tmp/make_embedded_images src/utils/assets_b64.cpp
//
// Every picture is drawn on a 100 x 100 canvas, scaled to the image's size, on a
// transparent background.
#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QtMath>

#include <functional>
#include <vector>

namespace {

struct Metal
{
    QColor light, mid, dark;
};
const Metal GOLD{QColor(255, 236, 150), QColor(222, 170, 40), QColor(140, 95, 10)};
const Metal BRONZE{QColor(240, 190, 140), QColor(184, 115, 51), QColor(100, 55, 20)};

QPainterPath star_path(QPointF c, double r_out, double r_in, int points = 5)
{
    QPainterPath p;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 ? r_in : r_out;
        const double a = -M_PI / 2 + i * M_PI / points;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

QPainterPath gear_path(QPointF c, double r, int teeth)
{
    QPainterPath p;
    const int steps = teeth * 4;
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * M_PI * i / steps;
        const double rr = (i % 4 < 2) ? r : r * 0.78;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, r * 0.3, r * 0.3);
    return p.subtracted(hole);
}

void metal_disc(QPainter &p, QPointF c, double r, const Metal &m)
{
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.35), r * 1.6);
    g.setColorAt(0, m.light);
    g.setColorAt(0.5, m.mid);
    g.setColorAt(1, m.dark);
    p.setPen(QPen(m.dark, r * 0.03));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

void rim_stars(QPainter &p, QPointF c, double r, int count, const QColor &color, double from = 0, double span = 360)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int i = 0; i < count; ++i) {
        const double a = qDegreesToRadians(from + span * (i + 0.5) / count) - M_PI / 2;
        p.drawPath(star_path(QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a)), 3.2, 1.3));
    }
}

void laurel(QPainter &p, QPointF c, double r, const QColor &leaf)
{
    // Two branches of leaves along the lower sides of the medal.
    p.setPen(QPen(leaf.darker(160), 0.5));
    p.setBrush(leaf);
    for (int side : {-1, 1}) {
        for (int i = 0; i < 7; ++i) {
            const double deg = side * (70.0 + i * 15.0); // 0 = top, clockwise
            const double a = qDegreesToRadians(deg);
            p.save();
            p.translate(c.x() + r * std::sin(a), c.y() - r * std::cos(a));
            p.rotate(deg + 90 + side * 25);
            p.drawEllipse(QPointF(0, 0), 2.0, 4.5);
            p.restore();
        }
    }
}

void ribbon(QPainter &p, QRectF band, const QColor &color, const QString &text)
{
    QPainterPath path;
    const double notch = band.height() * 0.5;
    path.moveTo(band.left() - notch, band.top());
    path.lineTo(band.right() + notch, band.top());
    path.lineTo(band.right(), band.center().y());
    path.lineTo(band.right() + notch, band.bottom());
    path.lineTo(band.left() - notch, band.bottom());
    path.lineTo(band.left(), band.center().y());
    path.closeSubpath();
    p.setPen(QPen(color.darker(170), 0.6));
    p.setBrush(color);
    p.drawPath(path);
    if (!text.isEmpty()) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(qMax(1, int(band.height() * 0.62)));
        p.setFont(f);
        p.setPen(QColor(255, 245, 210));
        p.drawText(band, Qt::AlignCenter, text);
    }
}

void arc_text(QPainter &p, QPointF c, double r, const QString &text, double start_deg, double span_deg,
              const QColor &color, double px)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(qMax(1, int(px)));
    p.setFont(f);
    p.setPen(color);
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const double deg = start_deg + span_deg * (n == 1 ? 0.5 : double(i) / (n - 1));
        p.save();
        p.translate(c);
        p.rotate(deg);
        p.translate(0, -r);
        p.drawText(QRectF(-px, -px, 2 * px, 2 * px), Qt::AlignCenter, QString(text[i]));
        p.restore();
    }
}

void enamel_centre(QPainter &p, QPointF c, double r, const QColor &inner, const QColor &outer)
{
    QRadialGradient g(c, r);
    g.setColorAt(0, inner);
    g.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

// --- the pictures -----------------------------------------------------------

void app_icon(QPainter &p)
{
    // A glass cube seen from a corner, filled with a glowing cyan lattice.
    const QPointF top(50, 8), left(12, 29), right(88, 29), centre(50, 50), bl(12, 71), br(88, 71), bottom(50, 92);
    const QPolygonF top_face{top, right, centre, left};
    const QPolygonF left_face{left, centre, bottom, bl};
    const QPolygonF right_face{centre, right, br, bottom};
    auto glass = [&](const QPolygonF &face, int alpha) {
        QLinearGradient g(face.boundingRect().topLeft(), face.boundingRect().bottomRight());
        g.setColorAt(0, QColor(180, 250, 255, alpha));
        g.setColorAt(1, QColor(20, 120, 170, alpha));
        p.setPen(QPen(QColor(200, 255, 255, 230), 1.4));
        p.setBrush(g);
        p.drawPolygon(face);
    };
    glass(left_face, 110);
    glass(right_face, 150);
    // The lattice inside: glowing lines through the cube.
    for (int glow = 0; glow < 2; ++glow) {
        p.setPen(QPen(glow ? QColor(140, 255, 255) : QColor(0, 230, 255, 70), glow ? 0.8 : 3.0));
        for (int i = 1; i < 4; ++i) {
            const double t = i / 4.0;
            p.drawLine(left + (bl - left) * t, centre + (bottom - centre) * t);
            p.drawLine(centre + (bottom - centre) * t, right + (br - right) * t);
            p.drawLine(left + (centre - left) * t, bl + (bottom - bl) * t);
            p.drawLine(centre + (right - centre) * t, bottom + (br - bottom) * t);
            p.drawLine(left + (top - left) * t, centre + (right - centre) * t);
            p.drawLine(top + (right - top) * t, left + (centre - left) * t);
        }
    }
    p.setPen(Qt::NoPen);
    for (const QPointF &node : {QPointF(50, 50), QPointF(31, 60), QPointF(69, 60), QPointF(50, 29)}) {
        QRadialGradient g(node, 6);
        g.setColorAt(0, QColor(230, 255, 255, 255));
        g.setColorAt(1, QColor(0, 220, 255, 0));
        p.setBrush(g);
        p.drawEllipse(node, 6, 6);
    }
    glass(top_face, 120);
}

void early_bird(QPainter &p)
{
    const QPointF c(50, 46);
    laurel(p, c, 40, QColor(90, 150, 60));
    metal_disc(p, c, 36, GOLD);
    // Sun rays behind the bird.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 250, 200, 170));
    for (int i = 0; i < 12; ++i) {
        QPainterPath ray;
        const double a = 2 * M_PI * i / 12, w = 0.12;
        ray.moveTo(c + QPointF(0, 8));
        ray.lineTo(c + QPointF(0, 8) + QPointF(26 * std::cos(a - w), 26 * std::sin(a - w)));
        ray.lineTo(c + QPointF(0, 8) + QPointF(26 * std::cos(a + w), 26 * std::sin(a + w)));
        ray.closeSubpath();
        p.drawPath(ray);
    }
    p.setBrush(QColor(255, 200, 60));
    p.drawEllipse(c + QPointF(0, 8), 9, 9);
    // A songbird in flight.
    QPainterPath bird;
    bird.moveTo(34, 46);
    bird.cubicTo(40, 34, 48, 36, 52, 42);
    bird.cubicTo(56, 30, 66, 28, 72, 32);
    bird.cubicTo(64, 36, 60, 42, 58, 46);
    bird.cubicTo(62, 48, 64, 50, 68, 50);
    bird.cubicTo(60, 54, 52, 54, 46, 50);
    bird.cubicTo(42, 50, 38, 48, 34, 46);
    p.setPen(QPen(GOLD.dark, 0.8));
    p.setBrush(QColor(110, 70, 20));
    p.drawPath(bird);
    rim_stars(p, c, 31, 10, QColor(255, 248, 200), -80, 160);
    ribbon(p, QRectF(22, 78, 56, 12), QColor(190, 40, 40), QStringLiteral("EARLY BIRD"));
}

void night_owl(QPainter &p)
{
    const QPointF c(50, 46);
    laurel(p, c, 40, QColor(110, 120, 70));
    metal_disc(p, c, 36, BRONZE);
    enamel_centre(p, c, 27, QColor(40, 50, 90), QColor(10, 12, 30));
    // A dark crescent moon.
    QPainterPath moon;
    moon.addEllipse(c + QPointF(8, -6), 17, 17);
    QPainterPath bite;
    bite.addEllipse(c + QPointF(15, -11), 15, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 110));
    p.drawPath(moon.subtracted(bite));
    // The owl: a body with two gear eyes.
    p.setBrush(BRONZE.mid);
    p.setPen(QPen(BRONZE.dark, 0.8));
    p.drawEllipse(QRectF(37, 42, 26, 26));
    QPainterPath ears;
    ears.moveTo(38, 46);
    ears.lineTo(40, 36);
    ears.lineTo(46, 43);
    ears.moveTo(62, 46);
    ears.lineTo(60, 36);
    ears.lineTo(54, 43);
    p.drawPath(ears);
    p.setBrush(GOLD.mid);
    p.drawPath(gear_path(QPointF(44.5, 50), 6, 8));
    p.drawPath(gear_path(QPointF(55.5, 50), 6, 8));
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QPointF(44.5, 50), 1.6, 1.6);
    p.drawEllipse(QPointF(55.5, 50), 1.6, 1.6);
    p.setBrush(GOLD.dark);
    p.drawPath(gear_path(QPointF(50, 62), 4.5, 6));
    rim_stars(p, c, 31.5, 8, QColor(255, 230, 190), -70, 140);
    ribbon(p, QRectF(22, 78, 56, 12), QColor(60, 50, 120), QStringLiteral("NIGHT OWL"));
}

void deep_diver(QPainter &p)
{
    const QPointF c(50, 46);
    // Gears at the sides and an hourglass below, behind the medal.
    p.setPen(QPen(BRONZE.dark, 0.6));
    p.setBrush(BRONZE.mid);
    p.drawPath(gear_path(QPointF(9, 46), 8, 10));
    p.drawPath(gear_path(QPointF(91, 46), 8, 10));
    QPainterPath glass;
    glass.moveTo(42, 84);
    glass.lineTo(58, 84);
    glass.lineTo(50, 91);
    glass.lineTo(58, 98);
    glass.lineTo(42, 98);
    glass.lineTo(50, 91);
    glass.closeSubpath();
    p.setBrush(QColor(230, 200, 120));
    p.drawPath(glass);
    metal_disc(p, c, 40, BRONZE);
    enamel_centre(p, c, 30, QColor(70, 140, 210), QColor(20, 60, 130));
    p.save();
    QPainterPath clip;
    clip.addEllipse(c, 30, 30);
    p.setClipPath(clip);
    // Rising sun and the sea.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 80));
    p.drawEllipse(QPointF(36, 50), 9, 9);
    p.setBrush(QColor(20, 70, 140));
    p.drawRect(QRectF(15, 50, 70, 30));
    p.setPen(QPen(QColor(160, 210, 255), 1.0));
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row < 3; ++row) {
        QPainterPath wave;
        const double y = 54 + row * 5;
        wave.moveTo(15, y);
        for (double x = 15; x < 85; x += 8)
            wave.quadTo(x + 2, y - 2, x + 4, y), wave.quadTo(x + 6, y + 2, x + 8, y);
        p.drawPath(wave);
    }
    // The lighthouse.
    p.setPen(QPen(QColor(60, 40, 30), 0.5));
    QPolygonF tower{QPointF(60, 50), QPointF(66, 50), QPointF(65, 26), QPointF(61, 26)};
    p.setBrush(QColor(245, 245, 245));
    p.drawPolygon(tower);
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(60.7, 34, 4.8, 4));
    p.drawRect(QRectF(60.3, 42, 5.6, 4));
    p.setBrush(QColor(255, 240, 150));
    p.drawRect(QRectF(60.5, 22, 5, 4));
    p.setBrush(QColor(200, 40, 40));
    p.drawPolygon(QPolygonF{QPointF(60, 22), QPointF(66, 22), QPointF(63, 18)});
    // Rocks with a person working at a laptop.
    p.setBrush(QColor(90, 80, 70));
    p.drawPolygon(QPolygonF{QPointF(28, 80), QPointF(34, 64), QPointF(44, 62), QPointF(54, 68), QPointF(60, 80)});
    p.setBrush(QColor(40, 40, 50));
    p.drawEllipse(QPointF(40, 53), 2.6, 2.6);
    p.drawRect(QRectF(38, 56, 4.5, 7));
    p.setBrush(QColor(170, 180, 190));
    p.drawPolygon(QPolygonF{QPointF(44, 62), QPointF(51, 62), QPointF(53, 56), QPointF(46, 56)});
    p.restore();
    arc_text(p, c, 35, QStringLiteral("DEEP DIVER"), -60, 120, QColor(255, 235, 200), 6.5);
}

void sniper(QPainter &p)
{
    const QPointF c(50, 50);
    metal_disc(p, c, 46, BRONZE);
    enamel_centre(p, c, 35, QColor(60, 120, 200), QColor(15, 45, 110));
    // Target rings under a crosshair.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(i % 2 ? QColor(240, 240, 240) : QColor(220, 60, 60), 2.2));
        p.drawEllipse(QPointF(50, 44), 20 - i * 6.5, 20 - i * 6.5);
    }
    p.setPen(QPen(QColor(20, 20, 20), 1.0));
    p.drawLine(QPointF(50, 20), QPointF(50, 68));
    p.drawLine(QPointF(26, 44), QPointF(74, 44));
    // A green check mark in the centre.
    p.setPen(QPen(QColor(40, 200, 70), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(44, 44), QPointF(49, 49), QPointF(57, 38)});
    // A marksman lying with a rifle.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 35, 40));
    p.drawEllipse(QPointF(38, 72), 3, 3);
    p.drawRoundedRect(QRectF(40, 71, 24, 5), 2, 2);
    p.drawRect(QRectF(30, 72.5, 12, 1.6));
    p.drawRect(QRectF(46, 75, 3, 4));
    arc_text(p, c, 40.5, QStringLiteral("SNIPER"), -45, 90, QColor(255, 235, 200), 7.5);
}

void iron_will(QPainter &p)
{
    const QPointF c(50, 45);
    ribbon(p, QRectF(26, 84, 48, 11), QColor(170, 25, 25), QString());
    metal_disc(p, c, 42, GOLD);
    rim_stars(p, c, 37, 16, QColor(255, 250, 220));
    enamel_centre(p, c, 31, QColor(45, 45, 45), QColor(5, 5, 5));
    // The crown.
    p.setPen(QPen(GOLD.dark, 0.6));
    p.setBrush(GOLD.mid);
    p.drawPolygon(QPolygonF{QPointF(38, 30), QPointF(40, 20), QPointF(45, 26), QPointF(50, 17), QPointF(55, 26),
                            QPointF(60, 20), QPointF(62, 30)});
    // A raised fist.
    p.setBrush(GOLD.light);
    p.drawRoundedRect(QRectF(42, 44, 16, 14), 3, 3);
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(42 + i * 4, 40, 4, 6), 1.5, 1.5);
    p.drawRect(QRectF(45, 58, 10, 12));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(5);
    p.setFont(f);
    p.setPen(GOLD.light);
    p.drawText(QRectF(30, 31, 40, 7), Qt::AlignCenter, QStringLiteral("IRON WILL"));
}

void streak(QPainter &p)
{
    const QPointF c(50, 46);
    ribbon(p, QRectF(18, 82, 24, 10), QColor(30, 90, 170), QString());
    ribbon(p, QRectF(58, 82, 24, 10), QColor(30, 90, 170), QString());
    metal_disc(p, c, 42, GOLD);
    rim_stars(p, c, 37, 14, QColor(255, 250, 220));
    enamel_centre(p, c, 31, QColor(110, 60, 30), QColor(50, 25, 10));
    // A clock above the numeral.
    p.setPen(QPen(GOLD.light, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 27), 7, 7);
    p.drawLine(QPointF(50, 27), QPointF(50, 22.5));
    p.drawLine(QPointF(50, 27), QPointF(53.5, 28.5));
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    f.setPixelSize(30);
    p.setFont(f);
    p.setPen(GOLD.light);
    p.drawText(QRectF(35, 30, 30, 32), Qt::AlignCenter, QStringLiteral("5"));
    f.setPixelSize(5);
    p.setFont(f);
    p.drawText(QRectF(30, 60, 40, 6), Qt::AlignCenter, QStringLiteral("DAYS STREAK"));
    p.setPen(QPen(QColor(80, 210, 90), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(45, 70), QPointF(49, 73.5), QPointF(56, 66)});
}

void tg_icon(QPainter &p)
{
    // A light-blue circle with a white paper plane.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(42, 171, 238));
    p.drawEllipse(QPointF(50, 50), 48, 48);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{QPointF(22, 49), QPointF(76, 27), QPointF(67, 74), QPointF(49, 60), QPointF(40, 70),
                            QPointF(38, 56)});
    p.setBrush(QColor(200, 225, 240));
    p.drawPolygon(QPolygonF{QPointF(38, 56), QPointF(70, 33), QPointF(47, 59), QPointF(40, 70)});
}

void email_icon(QPainter &p)
{
    // A glossy blue at sign.
    QPainterPath at;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(100);
    at.addText(0, 0, f, QStringLiteral("@"));
    const QRectF b = at.boundingRect();
    QTransform t;
    t.translate(50, 50);
    t.scale(92 / b.width(), 92 / b.height());
    t.translate(-b.center().x(), -b.center().y());
    at = t.map(at);
    QLinearGradient g(0, 4, 0, 96);
    g.setColorAt(0, QColor(120, 200, 255));
    g.setColorAt(0.5, QColor(20, 110, 230));
    g.setColorAt(1, QColor(10, 50, 140));
    p.setPen(QPen(QColor(10, 40, 110), 1.2));
    p.setBrush(g);
    p.drawPath(at);
    // The gloss: a light sheen over the upper half.
    p.save();
    p.setClipPath(at);
    QLinearGradient sheen(0, 4, 0, 50);
    sheen.setColorAt(0, QColor(255, 255, 255, 190));
    sheen.setColorAt(1, QColor(255, 255, 255, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawEllipse(QRectF(2, -30, 96, 78));
    p.restore();
}

struct Picture
{
    const char *name;
    int width, height;
    std::function<void(QPainter &)> draw;
};

QByteArray render(const Picture &pic)
{
    QImage img(pic.width, pic.height, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double s = std::min(pic.width, pic.height) / 100.0;
    p.translate((pic.width - 100 * s) / 2, (pic.height - 100 * s) / 2);
    p.scale(s, s);
    pic.draw(p);
    p.end();
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG", 0);
    return png.toBase64();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const std::vector<Picture> pictures = {
        {"APP_ICON_B64", 150, 148, app_icon},   {"EARLY_BIRD_B64", 133, 133, early_bird},
        {"NIGHT_OWL_B64", 111, 114, night_owl}, {"DEEP_DIVER_B64", 283, 290, deep_diver},
        {"SNIPER_B64", 142, 143, sniper},       {"IRON_WILL_B64", 189, 193, iron_will},
        {"STREAK_B64", 142, 145, streak},       {"TG_ICON_B64", 24, 24, tg_icon},
        {"EMAIL_ICON_B64", 150, 152, email_icon},
    };
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream s(&out);
    s << "// Generated by tools/make_embedded_images.cpp; edit that program, not this file.\n"
      << "#include \"utils/assets_b64.h\"\n";
    for (const Picture &pic : pictures) {
        const QByteArray b64 = render(pic);
        s << "\n// " << pic.width << " x " << pic.height << "\nconst char " << pic.name << "[] =\n";
        for (qsizetype i = 0; i < b64.size(); i += 100)
            s << "    \"" << b64.mid(i, 100) << "\"" << (i + 100 >= b64.size() ? ";\n" : "\n");
    }
    return 0;
}
