// The real-display test's eye: on the display it is given it waits until the screen shows a colour
// at a point (the window painted there), at most a number of seconds, then saves the screen as a
// PNG. Exits 0 when the colour came, 1 otherwise (the screen is saved either way).
//
//   orvane_xvfb_shot PICTURE.png X Y RED GREEN BLUE SECONDS
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s PICTURE.png X Y RED GREEN BLUE SECONDS\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const QRgb want = qRgb(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    const qint64 limit = qint64(std::atoi(argv[7])) * 1000;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 2;
    QElapsedTimer clock;
    clock.start();
    QImage shot;
    for (;;) {
        shot = screen->grabWindow(0).toImage();
        const bool seen = x < shot.width() && y < shot.height() && (shot.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
        if (seen || clock.elapsed() > limit) {
            shot.save(QString::fromLocal8Bit(argv[1]), "PNG");
            if (!seen)
                std::fprintf(stderr, "the screen shows #%06x at %d,%d after %lld s, not #%06x\n",
                             shot.pixel(x, y) & 0xFFFFFF, x, y, limit / 1000, want & 0xFFFFFF);
            std::printf("%dx%d\n", shot.width(), shot.height());
            return seen ? 0 : 1;
        }
        // The next look once the server had time to draw; the loop serves the display meanwhile.
        QEventLoop turn;
        QTimer::singleShot(100, &turn, &QEventLoop::quit);
        turn.exec();
    }
}
