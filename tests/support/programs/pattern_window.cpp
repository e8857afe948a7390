// A window showing a known, asymmetric pattern, to be put beneath the
// viewfinder: pattern_window X Y WIDTH HEIGHT [PNG]. With PNG it also writes
// the pattern it shows, so that a capture can be compared pixel for pixel.
// SIGUSR1 turns the picture into its negative (and back): a scripted change
// of what is on the screen, for recordings.
// It has no frame and asks the window manager to keep it below the others.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<int> gFlips{0};

extern "C" void flip(int)
{
    gFlips.fetch_add(1);
}

// Smooth ramps in every channel, with a red block beside a blue one: a flip, a
// shift, a lost row padding byte or swapped channels all show.
QImage makePattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 3) & 0xff, (y * 5) & 0xff, ((x + 2 * y) * 7) & 0xff);
    }
    QPainter p(&image);
    for (int by = 0; by < h; by += 64) {
        for (int bx = (by / 64) % 2 * 32; bx < w; bx += 96) {
            p.fillRect(bx, by, 16, 16, QColor(255, 0, 0));
            p.fillRect(bx + 16, by, 16, 16, QColor(0, 0, 255));
        }
    }
    return image;
}

class PatternWindow : public QWidget {
public:
    explicit PatternWindow(QImage image)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint), image_(std::move(image))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setWindowTitle(QStringLiteral("pattern"));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

public:
    // Shows the negative for every flip asked for since the last look.
    void lookForFlips()
    {
        const int flips = gFlips.load();
        for (; seen_ < flips; ++seen_)
            image_.invertPixels();
        if (flips != shown_) {
            shown_ = flips;
            repaint();
        }
    }

private:
    QImage image_;
    int seen_ = 0;
    int shown_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: pattern_window X Y WIDTH HEIGHT [PNG]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    const QImage image = makePattern(w, h);
    if (argc > 5 && !image.save(QString::fromLocal8Bit(argv[5]), "PNG"))
        return 1;
    PatternWindow window(image);
    window.setGeometry(x, y, w, h);
    window.show();
    // Told on standard output, for a desktop that tells no one which window
    // has the keyboard (a Wayland one).
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, [](QWindow* focused) {
        std::printf("%s\n", focused ? "focused" : "unfocused");
        std::fflush(stdout);
    });
    std::signal(SIGUSR1, flip);
    QTimer flips;
    QObject::connect(&flips, &QTimer::timeout, &window, &PatternWindow::lookForFlips);
    flips.start(10);
    return QApplication::exec();
}
