#include "app/WindowFrame.h"

#include "app/ServerPosition.h"
#include "platform/x11/WindowState.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace lv {

QString ElideCaption(const QString& title, const QFontMetrics& metrics, int width)
{
    width = std::max(0, width);
    if (metrics.horizontalAdvance(title) <= width)
        return title;
    // The note runs from the last " (" to a ")" that ends the title.
    const qsizetype noteStart = title.endsWith(QLatin1Char(')')) ? title.lastIndexOf(QStringLiteral(" (")) : -1;
    if (noteStart < 0)
        return metrics.elidedText(title, Qt::ElideRight, width);
    const QString spacedNote = title.mid(noteStart);
    const int headRoom = width - metrics.horizontalAdvance(spacedNote);
    const QString head = headRoom > 0 ? metrics.elidedText(title.left(noteStart), Qt::ElideRight, headRoom) : QString();
    if (head.isEmpty())
        return metrics.elidedText(spacedNote.mid(1), Qt::ElideRight, width);
    return head + spacedNote;
}

TWindowFrame::TWindowFrame(QWidget& window) : window_(window)
{
    // The close box lights up and the border shows resize cursors under a
    // mouse with no button held.
    window_.setMouseTracking(true);
}

QRect TWindowFrame::closeBoxRect() const
{
    return {window_.width() - kBorderWidth - 20, 5, 18, 14};
}

QRect TWindowFrame::captionTextRect() const
{
    return {8, kBorderWidth, closeBoxRect().left() - 12, kCaptionBarHeight - kBorderWidth};
}

QFont TWindowFrame::captionFont() const
{
    QFont font = window_.font();
    font.setBold(true);
    return font;
}

QString TWindowFrame::captionText() const
{
    return ElideCaption(window_.windowTitle(), QFontMetrics(captionFont()), captionTextRect().width());
}

Qt::Edges TWindowFrame::edgesAt(const QPoint& pos) const
{
    // A little more than the border at the corners, so they are easy to catch.
    constexpr int kCorner = 12;
    const int width = window_.width(), height = window_.height();
    Qt::Edges edges;
    const bool nearLeft = pos.x() < kCorner, nearRight = pos.x() >= width - kCorner;
    const bool nearTop = pos.y() < kCorner, nearBottom = pos.y() >= height - kCorner;
    if (pos.x() < kBorderWidth || (pos.y() < kBorderWidth && nearLeft) || (pos.y() >= height - kBorderWidth && nearLeft))
        edges |= Qt::LeftEdge;
    if (pos.x() >= width - kBorderWidth || (pos.y() < kBorderWidth && nearRight)
        || (pos.y() >= height - kBorderWidth && nearRight))
        edges |= Qt::RightEdge;
    if (pos.y() < kBorderWidth || (pos.x() < kBorderWidth && nearTop) || (pos.x() >= width - kBorderWidth && nearTop))
        edges |= Qt::TopEdge;
    if (pos.y() >= height - kBorderWidth || (pos.x() < kBorderWidth && nearBottom)
        || (pos.x() >= width - kBorderWidth && nearBottom))
        edges |= Qt::BottomEdge;
    return edges;
}

// ---- the mouse ----

void TWindowFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->ignore(); // the window's context menu follows
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && closeBoxRect().contains(pos)) {
        closePressed_ = true;
        window_.update();
        return;
    }
    const Qt::Edges edges = edgesAt(pos);
    if (edges || pos.y() < kCaptionBarHeight)
        beginWindowDrag(edges, event->globalPosition().toPoint(), event->button());
}

void TWindowFrame::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (manualDrag_) {
        continueWindowDrag(event->globalPosition().toPoint());
        return;
    }
    const bool hover = closeBoxRect().contains(pos);
    if (hover != closeHover_) {
        closeHover_ = hover;
        window_.update(closeBoxRect());
    }
    showResizeCursor(edgesAt(pos));
}

void TWindowFrame::showResizeCursor(Qt::Edges edges)
{
    if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
        window_.setCursor(Qt::SizeFDiagCursor);
    else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
        window_.setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        window_.setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        window_.setCursor(Qt::SizeVerCursor);
    else
        window_.unsetCursor();
}

void TWindowFrame::mouseReleaseEvent(QMouseEvent* event)
{
    endWindowDrag();
    if (closePressed_) {
        closePressed_ = false;
        window_.update();
        if (closeBoxRect().contains(event->position().toPoint()))
            window_.close();
    }
}

void TWindowFrame::leaveEvent(QEvent*)
{
    if (closeHover_) {
        closeHover_ = false;
        window_.update(closeBoxRect());
    }
}

// ---- moving and resizing ----

void TWindowFrame::beginWindowDrag(Qt::Edges edges, const QPoint& globalPos, Qt::MouseButton button)
{
    QWindow* window = window_.windowHandle();
    // A move the manager took over ended with a release we never saw.
    askedWindowManager_ = false;
    if (!window || recording_)
        return;
    // A window manager's move or resize runs until the left button comes up
    // (that is the button Qt names to it): with any other button it would go
    // on after the release, so those drags we follow ourselves.
    if (button == Qt::LeftButton && (edges ? window->startSystemResize(edges) : window->startSystemMove())) {
        askedWindowManager_ = true;
        return;
    }
    SyncPositionFromServer(window_); // the drag starts from where the window really is
    manualDrag_ = ManualDrag{edges, globalPos, window_.geometry()};
}

void TWindowFrame::setRecording(bool recording)
{
    recording_ = recording;
    if (recording_)
        manualDrag_.reset();
    window_.update();
}

void TWindowFrame::continueWindowDrag(const QPoint& globalPos)
{
    if (!manualDrag_)
        return;
    const QPoint d = globalPos - manualDrag_->startPos;
    QRect g = manualDrag_->startGeometry;
    const Qt::Edges e = manualDrag_->edges;
    if (!e) {
        window_.move(g.topLeft() + d);
        return;
    }
    const QSize minSize = window_.minimumSize();
    if (e & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + d.x(), g.right() + 1 - minSize.width()));
    if (e & Qt::RightEdge)
        g.setRight(std::max(g.right() + d.x(), g.left() + minSize.width() - 1));
    if (e & Qt::TopEdge)
        g.setTop(std::min(g.top() + d.y(), g.bottom() + 1 - minSize.height()));
    if (e & Qt::BottomEdge)
        g.setBottom(std::max(g.bottom() + d.y(), g.top() + minSize.height() - 1));
    window_.setGeometry(g);
}

void TWindowFrame::endWindowDrag()
{
    manualDrag_.reset();
    // The release came to us, so the window manager has not taken the
    // pointer for the move we asked of it (once it has, the release goes to
    // it): a click too short for it. Called off, or it would begin now.
    if (std::exchange(askedWindowManager_, false))
        CancelWindowManagerMove(NativeWindowId(window_));
}

// ---- painting ----

void TWindowFrame::changeEvent(QEvent* event)
{
    // The caption bar shows the title and whether the window is active.
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ActivationChange)
        window_.update(0, 0, window_.width(), kCaptionBarHeight);
}

void TWindowFrame::paint(const QRect& hole)
{
    QPainter p(&window_);
    const int width = window_.width();
    const QRect rect = window_.rect();
    const bool active = window_.isActiveWindow();
    // Red while recording, whatever the focus: the user must see that it goes on.
    const QColor top = recording_ ? QColor(0xe0, 0x30, 0x30)
        : active                  ? QColor(0x35, 0x6f, 0xc4)
                                  : QColor(0x8a, 0x96, 0xa8);
    const QColor bottom = recording_ ? QColor(0xc0, 0x10, 0x10)
        : active                     ? QColor(0x24, 0x52, 0x9a)
                                     : QColor(0x74, 0x80, 0x92);

    // The border and the caption bar.
    p.fillRect(rect, bottom);
    QLinearGradient caption(0, 0, 0, kCaptionBarHeight);
    caption.setColorAt(0, top);
    caption.setColorAt(1, bottom);
    p.fillRect(QRect(0, 0, width, kCaptionBarHeight), caption);
    p.setPen(bottom.darker(150));
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    p.setPen(top.lighter(130));
    p.drawLine(1, 1, width - 2, 1);

    // Caption text.
    p.setFont(captionFont());
    p.setPen(Qt::white);
    p.drawText(captionTextRect(), Qt::AlignVCenter | Qt::AlignLeft, captionText());

    // Close box.
    const QRect box = closeBoxRect();
    if (closeHover_ || closePressed_) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(closePressed_ ? QColor(0xa8, 0x1e, 0x1e) : QColor(0xd9, 0x36, 0x36));
        p.drawRoundedRect(box, 3, 3);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(box).center();
    p.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
    p.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
    p.setRenderHint(QPainter::Antialiasing, false);

    // A thin dark line round the hole marks the viewfinder's edge.
    if (hole.isValid()) {
        p.setPen(bottom.darker(160));
        p.setBrush(Qt::NoBrush);
        p.drawRect(hole.adjusted(-1, -1, 0, 0));
        // Where the hole is see-through paint rather than a shape (a desktop
        // that ignores X shapes), it is cleared here: drawn without the
        // shape (see TFrmMain::FormResize), the window would show the
        // border over it.
        if (window_.testAttribute(Qt::WA_TranslucentBackground)) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(hole, Qt::transparent);
        }
    }
}

} // namespace lv
