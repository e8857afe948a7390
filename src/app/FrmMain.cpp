#include "app/FrmMain.h"

#include "capture/AppPaths.h"
#include "app/FormTam.h"
#include "app/MainDialogs.h"
#include "app/MoveStrip.h"
#include "app/ServerPosition.h"
#include "capture/SharedState.h"
#include "app/ToolbarIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace lv {

namespace {

const QString kPlainCaption = QStringLiteral("Lentevisor - por Quirovan");

QToolButton* makeToolButton(QWidget* parent, const char* name, ToolbarIcon icon, const char* hint, int left)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(LoadToolbarIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(QString::fromUtf8(hint));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(left, 6, 24, 25);
    return b;
}

QFrame* makeBevel(QWidget* parent, const char* name)
{
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QLatin1String(name));
    bevel->setFrameShape(QFrame::Panel);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setLineWidth(1);
    return bevel;
}

} // namespace

TFrmMain::TFrmMain(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmMain"));
    setAttribute(Qt::WA_QuitOnClose, true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(2 * kBorderWidth + 1, kMinimumHeight);
    resize(kDesignWidth, kDesignHeight);

    buildToolbar();
    buildMenu();

    TimerINI = new QTimer(this);
    TimerINI->setObjectName(QStringLiteral("TimerINI"));
    TimerINI->setInterval(1);
    connect(TimerINI, &QTimer::timeout, this, &TFrmMain::TimerINITimer);
    // Runs while the window follows another one; driven by the placement aids.
    TimerPos = new QTimer(this);
    TimerPos->setObjectName(QStringLiteral("TimerPos"));
    connectPlacementAids();

    // FormCreate: the hot key first, then the shared state.
    if (!grabHotKey()) {
        showMessage(MessageIcon::Warning, QStringLiteral("Hot-key no activada"),
            QStringLiteral("No se pudo registrar la hot-key CTRL+F12 porque está siendo usada por otra aplicación."));
    }
    TSharedState& state = SharedState();
    state.CaptureCount = 0;
    state.CapturesFolder = DefaultCapturesFolder();
    state.FrameMargins = TFrameMargins{};

    FormResize();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::setDialogs(TMainDialogs* dialogs, TFormTam* formTam)
{
    dialogs_ = dialogs;
    formTam_ = formTam;
    if (formTam_)
        connect(formTam_, &TFormTam::sizeChosen, this, &TFrmMain::setHoleSize);
}

void TFrmMain::buildToolbar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    ImgSoloParaMoverVentana = new TMoveStrip(Panel1);
    connect(ImgSoloParaMoverVentana, &TMoveStrip::pressed, this, [this](Qt::MouseButton button, const QPoint& at) {
        if (button != Qt::RightButton)
            beginWindowDrag({}, at);
    });
    connect(ImgSoloParaMoverVentana, &TMoveStrip::moved, this, &TFrmMain::continueWindowDrag);
    connect(ImgSoloParaMoverVentana, &TMoveStrip::released, this, &TFrmMain::endWindowDrag);

    btn_capturar = new QPushButton(QStringLiteral("Capturar!"), Panel1);
    btn_capturar->setObjectName(QStringLiteral("btn_capturar"));
    btn_capturar->setGeometry(8, 6, 65, 25);
    btn_capturar->setFocusPolicy(Qt::NoFocus);
    QFont bold = btn_capturar->font();
    bold.setBold(true);
    btn_capturar->setFont(bold);
    QPalette black = btn_capturar->palette();
    black.setColor(QPalette::ButtonText, Qt::black);
    btn_capturar->setPalette(black);
    connect(btn_capturar, &QPushButton::clicked, this, &TFrmMain::btn_capturarClick);

    btn_abrirCarp = makeToolButton(Panel1, "btn_abrirCarp", ToolbarIcon::Folder, "Abrir carpeta capturas", 79);
    connect(btn_abrirCarp, &QToolButton::clicked, this, &TFrmMain::btn_abrirCarpClick);

    btn_on_top = makeToolButton(Panel1, "btn_on_top", ToolbarIcon::Pin, "Mantener siempre arriba", 103);
    btn_on_top->setCheckable(true);

    btn_pantalla_completa = makeToolButton(Panel1, "btn_pantalla_completa", ToolbarIcon::FullScreen,
        "Capturar la pantalla completa", 132);
    btn_ventana = makeToolButton(Panel1, "btn_ventana", ToolbarIcon::ActiveWindow, "Capturar la ventana activa", 155);
    btn_marco = makeToolButton(Panel1, "btn_marco", ToolbarIcon::Frame, "Capturar con el marco transparente", 178);
    modeGroup = new QButtonGroup(this);
    modeGroup->setObjectName(QStringLiteral("modeGroup"));
    modeGroup->setExclusive(true);
    for (QToolButton* b : {btn_pantalla_completa, btn_ventana, btn_marco}) {
        b->setCheckable(true);
        modeGroup->addButton(b);
    }
    btn_marco->setChecked(true);
    connect(btn_marco, &QToolButton::clicked, this, &TFrmMain::btn_marcoClick);
    connect(btn_pantalla_completa, &QToolButton::clicked, this, &TFrmMain::btn_pantalla_completaClick);
    connect(btn_ventana, &QToolButton::clicked, this, &TFrmMain::btn_ventanaClick);

    btn_opciones = makeToolButton(Panel1, "btn_opciones", ToolbarIcon::Menu, "Más opciones...", 206);
    connect(btn_opciones, &QToolButton::clicked, this, &TFrmMain::btn_opcionesClick);

    Bevel3 = makeBevel(Panel1, "Bevel3");
    Bevel1 = makeBevel(Panel1, "Bevel1");
    Bevel2 = makeBevel(Panel1, "Bevel2");
    layoutToolbar();
}

void TFrmMain::layoutToolbar()
{
    const int w = std::max(0, width() - 2 * kBorderWidth);
    Panel1->setGeometry(kBorderWidth, kCaptionBarHeight, w, kToolbarHeight);
    ImgSoloParaMoverVentana->setGeometry(0, 0, w, kToolbarHeight);
    // The grip ornament stays at the right edge (331, 336, 341 at the design width of 350).
    Bevel3->setGeometry(w - 19, 6, 3, 25);
    Bevel1->setGeometry(w - 14, 6, 3, 25);
    Bevel2->setGeometry(w - 9, 6, 3, 25);
}

// ---- the hole and the caption ----

void TFrmMain::FormResize()
{
    const TFrameMargins& m = SharedState().FrameMargins;
    const QRect hole(QPoint(m.left, m.top), QPoint(width() - m.right - 1, height() - m.bottom - 1));
    SharedState().FrameHole = hole;
    QRegion shape(rect());
    if (hole.isValid())
        shape -= QRegion(hole);
    setMask(shape);

    if (captureMode() == CaptureMode::Frame) {
        setWindowTitle(kPlainCaption + QStringLiteral(" (") + QString::number(hole.width()) + QStringLiteral("px por ")
            + QString::number(hole.height()) + QStringLiteral("px)"));
    } else {
        setWindowTitle(kPlainCaption);
    }
}

void TFrmMain::sacaMarco()
{
    const TFrameMargins& m = SharedState().FrameMargins;
    // The hole's corners as the frame-less modes leave them: right of the
    // hole but with the top margin below the bottom one.
    SharedState().FrameHole = QRect(QPoint(m.left, m.top), QPoint(width() - m.right - 1, m.bottom - 1));
    const QRect band = QRect(QPoint(m.left, m.top), QPoint(width() - m.right, m.bottom)).normalized();
    // Only the caption bar and the toolbar strip stay, without the outer frame.
    setMask(QRegion(rect()).intersected(QRegion(band.adjusted(0, 0, -1, -1))));
    setWindowTitle(kPlainCaption);
}

void TFrmMain::reapplyCaptureMode()
{
    switch (captureMode()) {
    case CaptureMode::Frame: btn_marcoClick(); break;
    case CaptureMode::FullScreen: btn_pantalla_completaClick(); break;
    case CaptureMode::ActiveWindow: btn_ventanaClick(); break;
    }
}

void TFrmMain::setHoleSize(int w, int h)
{
    const TFrameMargins& m = SharedState().FrameMargins;
    resize(w + m.right + m.left, h + m.top + m.bottom);
}

CaptureMode TFrmMain::captureMode() const
{
    if (btn_pantalla_completa->isChecked())
        return CaptureMode::FullScreen;
    if (btn_ventana->isChecked())
        return CaptureMode::ActiveWindow;
    return CaptureMode::Frame;
}

OutputFormat TFrmMain::outputFormat() const
{
    if (GIFImagen1->isChecked())
        return OutputFormat::Gif;
    if (BMP1->isChecked())
        return OutputFormat::Bmp;
    if (Copiaralportapapeles1->isChecked())
        return OutputFormat::Clipboard;
    return OutputFormat::Jpg;
}

// ---- mode buttons ----

void TFrmMain::btn_marcoClick()
{
    FormResize();
}

void TFrmMain::btn_pantalla_completaClick()
{
    // Only the marks: being on top and following go on as they were.
    Siemprearriba1->setChecked(false);
    Mantenerposicin1->setChecked(false);
    sacaMarco();
}

void TFrmMain::btn_ventanaClick()
{
    sacaMarco();
}

// ---- events ----

void TFrmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutToolbar();
    FormResize();
}

void TFrmMain::keyPressEvent(QKeyEvent* event)
{
    // Any key, Ctrl alone included, goes back to frame mode first.
    btn_marco->setChecked(true);
    btn_marcoClick();

    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Up: move(x(), y() - 1); break;
        case Qt::Key_Down: move(x(), y() + 1); break;
        case Qt::Key_Left: move(x() - 1, y()); break;
        case Qt::Key_Right: move(x() + 1, y()); break;
        default: break;
        }
    } else {
        switch (event->key()) {
        case Qt::Key_Up: resize(width(), height() - 1); break;
        case Qt::Key_Down: resize(width(), height() + 1); break;
        case Qt::Key_Left: resize(width() - 1, height()); break;
        case Qt::Key_Right: resize(width() + 1, height()); break;
        default: break;
        }
    }
    event->accept();
}

QRect TFrmMain::closeBoxRect() const
{
    return {width() - kBorderWidth - 20, 5, 18, 14};
}

Qt::Edges TFrmMain::edgesAt(const QPoint& pos) const
{
    // A little more than the border at the corners, so they are easy to catch.
    constexpr int kCorner = 12;
    Qt::Edges edges;
    const bool nearLeft = pos.x() < kCorner, nearRight = pos.x() >= width() - kCorner;
    const bool nearTop = pos.y() < kCorner, nearBottom = pos.y() >= height() - kCorner;
    if (pos.x() < kBorderWidth || (pos.y() < kBorderWidth && nearLeft) || (pos.y() >= height() - kBorderWidth && nearLeft))
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kBorderWidth || (pos.y() < kBorderWidth && nearRight)
        || (pos.y() >= height() - kBorderWidth && nearRight))
        edges |= Qt::RightEdge;
    if (pos.y() < kBorderWidth || (pos.x() < kBorderWidth && nearTop) || (pos.x() >= width() - kBorderWidth && nearTop))
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - kBorderWidth || (pos.x() < kBorderWidth && nearBottom)
        || (pos.x() >= width() - kBorderWidth && nearBottom))
        edges |= Qt::BottomEdge;
    return edges;
}

void TFrmMain::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->ignore(); // the context menu follows
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && closeBoxRect().contains(pos)) {
        closePressed_ = true;
        update();
        return;
    }
    const Qt::Edges edges = edgesAt(pos);
    if (edges || pos.y() < kCaptionBarHeight)
        beginWindowDrag(edges, event->globalPosition().toPoint());
}

void TFrmMain::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (manualDrag_) {
        continueWindowDrag(event->globalPosition().toPoint());
        return;
    }
    const bool hover = closeBoxRect().contains(pos);
    if (hover != closeHover_) {
        closeHover_ = hover;
        update(closeBoxRect());
    }
    const Qt::Edges edges = edgesAt(pos);
    if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void TFrmMain::mouseReleaseEvent(QMouseEvent* event)
{
    endWindowDrag();
    if (closePressed_) {
        closePressed_ = false;
        update();
        if (closeBoxRect().contains(event->position().toPoint()))
            close();
    }
}

void TFrmMain::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (closeHover_) {
        closeHover_ = false;
        update(closeBoxRect());
    }
}

void TFrmMain::beginWindowDrag(Qt::Edges edges, const QPoint& globalPos)
{
    QWindow* window = windowHandle();
    if (!window)
        return;
    const bool byWindowManager = edges ? window->startSystemResize(edges) : window->startSystemMove();
    if (!byWindowManager)
        manualDrag_ = ManualDrag{edges, globalPos, geometry()};
}

void TFrmMain::continueWindowDrag(const QPoint& globalPos)
{
    if (!manualDrag_)
        return;
    const QPoint d = globalPos - manualDrag_->startPos;
    QRect g = manualDrag_->startGeometry;
    const Qt::Edges e = manualDrag_->edges;
    if (!e) {
        move(g.topLeft() + d);
        return;
    }
    const QSize minSize = minimumSize();
    if (e & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + d.x(), g.right() + 1 - minSize.width()));
    if (e & Qt::RightEdge)
        g.setRight(std::max(g.right() + d.x(), g.left() + minSize.width() - 1));
    if (e & Qt::TopEdge)
        g.setTop(std::min(g.top() + d.y(), g.bottom() + 1 - minSize.height()));
    if (e & Qt::BottomEdge)
        g.setBottom(std::max(g.bottom() + d.y(), g.top() + minSize.height() - 1));
    setGeometry(g);
}

void TFrmMain::endWindowDrag()
{
    manualDrag_.reset();
}

void TFrmMain::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->popup(event->globalPos());
}

void TFrmMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) {
        update(0, 0, width(), kCaptionBarHeight);
    } else if (event->type() == QEvent::ActivationChange) {
        update(0, 0, width(), kCaptionBarHeight);
        if (isActiveWindow())
            SyncPositionFromServer(*this);
        if (isActiveWindow() && !activatedOnce_) {
            activatedOnce_ = true;
            FormActivate();
        }
    }
}

void TFrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shownOnce_) {
        // Ask for the focus, with or without a window manager: the first
        // activation applies the settings file.
        shownOnce_ = true;
        raise();
        activateWindow();
    }
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    FormCloseQuery();
    QWidget::closeEvent(event);
    // A tool window does not end the program by itself; this one does.
    QCoreApplication::quit();
}

// ---- painting: our own caption bar and sizing border ----

void TFrmMain::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool active = isActiveWindow();
    const QColor top = active ? QColor(0x35, 0x6f, 0xc4) : QColor(0x8a, 0x96, 0xa8);
    const QColor bottom = active ? QColor(0x24, 0x52, 0x9a) : QColor(0x74, 0x80, 0x92);

    // The frame round the hole.
    p.fillRect(rect(), bottom);
    QLinearGradient caption(0, 0, 0, kCaptionBarHeight);
    caption.setColorAt(0, top);
    caption.setColorAt(1, bottom);
    p.fillRect(QRect(0, 0, width(), kCaptionBarHeight), caption);
    p.setPen(bottom.darker(150));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(top.lighter(130));
    p.drawLine(1, 1, width() - 2, 1);

    // Caption text.
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    const QRect textRect(8, kBorderWidth, closeBoxRect().left() - 12, kCaptionBarHeight - kBorderWidth);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(f).elidedText(windowTitle(), Qt::ElideRight, std::max(0, textRect.width())));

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
    const QRect hole = SharedState().FrameHole;
    if (hole.isValid()) {
        p.setPen(bottom.darker(160));
        p.setBrush(Qt::NoBrush);
        p.drawRect(hole.adjusted(-1, -1, 0, 0));
    }
}

} // namespace lv
