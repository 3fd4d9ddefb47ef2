// torvane-skin-art: draws the pictures of the default skin into a folder.
// usage: torvane-skin-art OUTPUT-FOLDER
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <filesystem>

namespace {

// The gradient's top and bottom colours and the outline colour.
struct Shade {
    QColor top, bottom, rim;
};

QImage Blank(int width, int height) {
    // A premultiplied, transparent canvas keeps antialiased edges and shadow layers translucent in
    // the saved PNG.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Fills the rounded area with a vertical gradient, then strokes its outline 1.5 px wide on top of
// the fill.
void RoundedPanel(QPainter& painter, const QRectF& area, qreal radius, const Shade& shade) {
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, shade.top);
    fill.setColorAt(1, shade.bottom);
    QPainterPath path;
    path.addRoundedRect(area, radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(shade.rim, 1.5));
    painter.drawPath(path);
}

bool SaveButton(const std::filesystem::path& folder, const char* name, int width, int height,
                qreal radius, const Shade& shade) {
    QImage image = Blank(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The panel is inset by 1 px on every side so the outline stroke, which is centred on the
    // path, is not clipped at the image edge.
    RoundedPanel(painter, QRectF(1, 1, width - 2, height - 2), radius, shade);
    QLinearGradient gloss(0, 0, 0, height / 2.0);
    gloss.setColorAt(0, QColor(255, 255, 255, 70));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    QPainterPath upper;
    // The gloss covers the top half minus a 3 px margin, with the radius cut by 2 to follow the
    // panel's inner curve; for a 148 by 38 button that is a 142 by 17 area at (3, 3).
    upper.addRoundedRect(QRectF(3, 3, width - 6, height / 2.0 - 2), radius - 2, radius - 2);
    painter.fillPath(upper, gloss);
    painter.end();
    return image.save(QString::fromStdString((folder / name).string()), "PNG");
}

// Four states of one button kind: normal, hot, down, disabled.
bool SaveButtonSet(const std::filesystem::path& folder, const std::string& stem, int width,
                   int height, qreal radius, QColor top, QColor bottom, QColor rim) {
    // Hot lightens the normal shade, down swaps top and bottom and darkens for a pressed look, and
    // disabled is a fixed grey whatever colours were given.
    const Shade states[] = {{top, bottom, rim},
                            {top.lighter(125), bottom.lighter(125), rim.lighter(120)},
                            {bottom, top.darker(115), rim.darker(120)},
                            {QColor(110, 104, 98), QColor(72, 68, 64), QColor(130, 124, 118)}};
    // The stem "button" yields button.png, button_hot.png, button_down.png and
    // button_disabled.png.
    const char* suffixes[] = {"", "_hot", "_down", "_disabled"};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        // The && stops at the first picture that fails to save, so later states are not written.
        ok = ok && SaveButton(folder, (stem + suffixes[i] + ".png").c_str(), width, height, radius,
                              states[i]);
    }
    return ok;
}

void Inset(QPainter& painter, const QRectF& area) {
    // Grows the area by 6 px on each side, so the frame surrounds the given box.
    RoundedPanel(painter, area.adjusted(-6, -6, 6, 6), 8,
                 {QColor(20, 14, 10, 230), QColor(28, 20, 15, 230), QColor(201, 150, 72, 160)});
}

bool SaveBackground(const std::filesystem::path& folder) {
    QImage image = Blank(867, 461);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Draws eight nested rectangles at alpha 12 each. The outermost, at i = 8, fills the whole 867
    // by 461 image, and each smaller one adds a layer, so the shadow darkens toward the body.
    for (int i = 8; i > 0; --i) {  // soft shadow with per-pixel alpha
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(8 - i, 8 - i, 851 + 2 * i, 445 + 2 * i), 22, 22);
        painter.fillPath(shadow, QColor(0, 0, 0, 12));
    }
    QRectF body(8, 8, 851, 445);
    RoundedPanel(painter, body, 20, {QColor(74, 44, 26), QColor(27, 20, 16), QColor(217, 164, 65)});
    // Centred horizontally (867 / 2 rounds down to 433), 40 px from the top, and clipped to the
    // body's rounded outline so the glow stays inside it.
    QRadialGradient glow(QPointF(433, 40), 420);
    glow.setColorAt(0, QColor(255, 190, 90, 70));
    glow.setColorAt(1, QColor(255, 190, 90, 0));
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, 20, 20);
    painter.fillPath(bodyPath, glow);
    painter.setPen(QPen(QColor(217, 164, 65, 150), 1));
    painter.drawLine(QPointF(32, 60), QPointF(836, 60));
    for (QRectF area : {QRectF(32, 74, 220, 292), QRectF(32, 378, 220, 28),
                        QRectF(272, 74, 392, 236), QRectF(272, 322, 392, 58)}) {
        Inset(painter, area);
    }
    painter.end();
    return image.save(QString::fromStdString((folder / "background.png").string()), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: torvane-skin-art OUTPUT-FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // The chain stops at the first failure, which leaves the later pictures unwritten and makes
    // the program exit with 1.
    bool ok = SaveBackground(folder) &&
              SaveButtonSet(folder, "button", 148, 38, 8, QColor(150, 62, 24), QColor(92, 32, 10),
                            QColor(230, 170, 80)) &&
              SaveButtonSet(folder, "start", 148, 76, 14, QColor(252, 214, 120),
                            QColor(204, 138, 36), QColor(255, 238, 180)) &&
              SaveButtonSet(folder, "link", 120, 28, 6, QColor(60, 40, 28, 200),
                            QColor(40, 27, 19, 200), QColor(201, 150, 72, 140)) &&
              SaveButtonSet(folder, "small", 28, 28, 14, QColor(90, 56, 34), QColor(52, 32, 20),
                            QColor(217, 164, 65));
    if (!ok) {
        std::fprintf(stderr, "torvane-skin-art: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
