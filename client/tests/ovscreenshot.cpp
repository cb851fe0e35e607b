// ovscreenshot: the real-display tests' camera. On the display it is given it takes the whole
// screen (QScreen::grabWindow of the root window) once the picture holds still (two looks a tenth
// of a second apart the same, at most a number of seconds), saves it as a PNG and prints its
// width x height. Exits 0 when the picture was saved, 1 otherwise. With --check it reads a picture
// instead and prints its format, width x height and how many colours it holds (1 when it does not
// read as a PNG: "not a PNG").
//
//   ovscreenshot PICTURE.png [SECONDS]
//   ovscreenshot --check PICTURE.png
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        QGuiApplication app(argc, argv);
        return Check(argv[2]);
    }
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE.png [SECONDS] | --check PICTURE.png\n", argv[0]);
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
