// ovscreenshot: the real-display tests' camera. On the display it is given it takes the whole
// screen (QScreen::grabWindow of the root window) once the picture holds still (two looks a tenth
// of a second apart the same, at most a number of seconds), saves it as a PNG and prints its
// width x height. Exits 0 when the picture was saved, 1 otherwise. With --check it reads a picture
// instead and prints its format, width x height and how many colours it holds (1 when it does not
// read as a PNG: "not a PNG"). With --pixel it prints the colour at a point as RRGGBB. With --band
// it finds the top-most band of a colour at least 100 pixels wide and 8 high (a list's title row)
// and prints its left, top, right and bottom, then the height of the first run of one colour
// below it, 3 pixels inside its right end (the list's first row), then where each group of other
// pixels inside the band begins, groups 12 or more pixels apart (the column titles' starts);
// exit 1 when there is none. With --find it looks for a toolbar picture (a bitmap whose face
// colour is transparent) in the top rows of a screenshot, drawn as a toolbar draws it (its dark ink
// dark, however coloured), and prints the centre of the best place "x y"; exit 1 when no place
// holds the picture's ink.
//
//   ovscreenshot PICTURE.png [SECONDS]
//   ovscreenshot --check PICTURE.png
//   ovscreenshot --pixel PICTURE.png X Y
//   ovscreenshot --band PICTURE.png RRGGBB
//   ovscreenshot --find SCREEN.png ICON.bmp [ROWS]
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {

int Check(const char* file) {
    QImage image;
    if (!image.load(QString::fromLocal8Bit(file), "PNG")) {
        std::printf("not a PNG\n");
        return 1;
    }
    std::unordered_set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    std::printf("PNG %dx%d %zu colours\n", image.width(), image.height(), colours.size());
    return 0;
}

int Pixel(const char* file, int x, int y) {
    QImage image;
    if (!image.load(QString::fromLocal8Bit(file), "PNG") || !image.valid(x, y)) return 1;
    std::printf("%06X\n", image.pixel(x, y) & 0xFFFFFF);
    return 0;
}

int Band(const char* file, QRgb colour) {
    QImage image;
    if (!image.load(QString::fromLocal8Bit(file), "PNG")) return 1;
    auto is = [&](int x, int y) { return image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF); };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!is(x, y)) continue;
            int right = x;
            while (is(right + 1, y)) ++right;
            int bottom = y;
            while (is(x, bottom + 1) && is(right, bottom + 1)) ++bottom;
            if (right - x + 1 < 100 || bottom - y + 1 < 8) {
                x = right;
                continue;
            }
            const int probe = right - 3;
            const QRgb first = image.pixel(probe, bottom + 1);
            int row = 0;
            while (image.valid(probe, bottom + 1 + row) && image.pixel(probe, bottom + 1 + row) == first) ++row;
            std::printf("%d %d %d %d %d", x, y, right + 1, bottom + 1, row);
            int last = -100;
            for (int cx = x; cx <= right; ++cx) {
                bool ink = false;
                for (int cy = y; cy <= bottom && !ink; ++cy) ink = !is(cx, cy);
                if (!ink) continue;
                if (cx - last >= 12) std::printf(" %d", cx);
                last = cx;
            }
            std::printf("\n");
            return 0;
        }
    return 1;
}

int Luminance(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

int Find(const char* screenFile, const char* iconFile, int rows) {
    QImage screen, icon;
    if (!screen.load(QString::fromLocal8Bit(screenFile)) || !icon.load(QString::fromLocal8Bit(iconFile))) {
        std::fprintf(stderr, "ovscreenshot: the pictures cannot be read\n");
        return 1;
    }
    const QRgb face = qRgb(192, 192, 192);
    int ink = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) ink += Luminance(icon.pixel(x, y)) < 100;
    if (ink == 0) return 1;
    // Each ink pixel over a dark one and each face pixel over a light one scores.
    int best = -1, bestX = 0, bestY = 0;
    const int bottom = std::min(rows, screen.height()) - icon.height();
    for (int top = 0; top <= bottom; ++top)
        for (int left = 0; left + icon.width() <= screen.width(); ++left) {
            int score = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) {
                    const QRgb want = icon.pixel(x, y);
                    const int seen = Luminance(screen.pixel(left + x, top + y));
                    if (Luminance(want) < 100) score += seen < 100;
                    else if ((want & 0xFFFFFF) == (face & 0xFFFFFF)) score += seen > 150;
                }
            if (score > best) best = score, bestX = left, bestY = top;
        }
    // The ink must be there almost whole.
    int inkSeen = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (Luminance(icon.pixel(x, y)) < 100) inkSeen += Luminance(screen.pixel(bestX + x, bestY + y)) < 100;
    if (inkSeen * 10 < ink * 9) return 1;
    std::printf("%d %d\n", bestX + icon.width() / 2, bestY + icon.height() / 2);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        QGuiApplication app(argc, argv);
        return Check(argv[2]);
    }
    if (argc == 5 && std::strcmp(argv[1], "--pixel") == 0) return Pixel(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "--band") == 0) return Band(argv[2], QRgb(std::strtoul(argv[3], nullptr, 16)));
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--find") == 0) {
        QGuiApplication app(argc, argv);
        return Find(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 200);
    }
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE.png [SECONDS] | --check PICTURE.png | --pixel PICTURE.png X Y | --band PICTURE.png RRGGBB | --find SCREEN.png ICON.bmp [ROWS]\n",
                     argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const qint64 limit = qint64(argc == 3 ? std::atoi(argv[2]) : 10) * 1000;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 2;
    QElapsedTimer clock;
    clock.start();
    QImage shot = screen->grabWindow(0).toImage();
    for (;;) {
        // The next look once the server had time to draw; the loop serves the display meanwhile.
        QEventLoop turn;
        QTimer::singleShot(100, &turn, &QEventLoop::quit);
        turn.exec();
        QImage next = screen->grabWindow(0).toImage();
        const bool still = next == shot;
        shot = std::move(next);
        if (still || clock.elapsed() > limit) break;
    }
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "ovscreenshot: %s could not be written\n", argv[1]);
        return 1;
    }
    std::printf("%dx%d\n", shot.width(), shot.height());
    return 0;
}
