#pragma once
// The frame a frame-less window draws for itself: the caption bar with the
// window title and a close box, and a sizing border. The window owns one and
// hands it its mouse, leave, change and paint events; the frame answers with
// hover and press feedback on the close box, resize cursors at the border,
// and moving or resizing the window: by the window manager when there is one,
// by following the mouse itself otherwise.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QEvent;
class QFontMetrics;
class QMouseEvent;
class QWidget;

namespace lv {

// A window title as a caption of `width` pixels shows it. A trailing note in
// parentheses, such as the viewfinder's size, is what the title is there for:
// it stays whole and the text before it is shortened, down to nothing; only a
// note that does not fit by itself is cut, at its right.
QString ElideCaption(const QString& title, const QFontMetrics& metrics, int width);

class TWindowFrame {
public:
    static constexpr int kCaptionBarHeight = 22; // top edge included
    static constexpr int kBorderWidth = 4;

    explicit TWindowFrame(QWidget& window);

    // Parts of the frame, in window coordinates.
    QRect closeBoxRect() const;
    QRect captionTextRect() const;
    // The caption's font and the window title as the caption bar shows it.
    QFont captionFont() const;
    QString captionText() const;
    Qt::Edges edgesAt(const QPoint& pos) const;

    // The window's events, forwarded as they come.
    void mousePressEvent(QMouseEvent* event);
    void mouseMoveEvent(QMouseEvent* event);
    void mouseReleaseEvent(QMouseEvent* event);
    void leaveEvent(QEvent* event);
    void changeEvent(QEvent* event);
    // Paints the whole frame, and a thin line round `hole` when it is valid.
    void paint(const QRect& hole);

    // Moves the window (no edges) or resizes it at `edges` while `button` is
    // held; also for other parts of the window that drag it. The drag ends
    // when that button comes up, whichever it is.
    void beginWindowDrag(Qt::Edges edges, const QPoint& globalPos, Qt::MouseButton button);
    void continueWindowDrag(const QPoint& globalPos);
    void endWindowDrag();

    // While the window records the screen beneath its hole: the frame turns
    // red and no drag starts, so the recorded area stays where it was.
    void setRecording(bool recording);
    bool recording() const { return recording_; }

private:
    void showResizeCursor(Qt::Edges edges);

    // A drag we follow ourselves, without a window manager.
    struct ManualDrag {
        Qt::Edges edges;
        QPoint startPos;
        QRect startGeometry;
    };

    QWidget& window_;
    std::optional<ManualDrag> manualDrag_;
    bool askedWindowManager_ = false; // a move or resize of its own is asked for
    bool closePressed_ = false;
    bool closeHover_ = false;
    bool recording_ = false;
};

} // namespace lv
