#include "app/FrmMain.h"

#include "app/CaptureDelay.h"
#include "app/DesktopHotKeys.h"
#include "app/DevicePixels.h"
#include "app/FollowWindowAid.h"
#include "app/FormTam.h"
#include "app/MainDialogs.h"
#include "app/MoveStrip.h"
#include "app/OptionsHotKeys.h"
#include "app/RecordingController.h"
#include "app/ServerPosition.h"
#include "app/SettingsHotKey.h"
#include "app/ToolbarIcons.h"
#include "capture/AppPaths.h"
#include "capture/SettingsKeys.h"
#include "capture/SharedState.h"
#include "platform/session/QtPlatformChoice.h"
#include "platform/x11/GlobalHotKey.h"
#include "platform/x11/ScreenGrab.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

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

TFrmMain::TFrmMain(IDesktopBackend& desktop, QWidget* parent, IDesktopKeyBinding* keyBinding)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), desktop_(desktop), keyBinding_(keyBinding)
{
    setObjectName(QStringLiteral("FrmMain"));
    setAttribute(Qt::WA_QuitOnClose, true);
    // Where the shape alone does not open the hole, an alpha channel does:
    // the hole, never painted, is then transparent.
    setAttribute(Qt::WA_TranslucentBackground, HoleMustBeTransparent());
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    limitToDesktop();
    // Monitors come and go; the desktop's size with them.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &TFrmMain::limitToDesktop);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TFrmMain::limitToDesktop);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::virtualGeometryChanged, this, &TFrmMain::limitToDesktop);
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

    // FormCreate: the hot keys first, then the shared state.
    captureHotKey_ = std::make_unique<TSettingsHotKey>(desktop_, kCaptureAction, settings::kHotKey, GlobalHotKey::kDefaultKey, [this] { onCaptureHotKey(); });
    buildRecording();
    buildCaptureDelay();
    showHotKeys();
    StartHotKeys(this, desktop_, keyBinding_, *captureHotKey_, *recordHotKey_);
    optionsHotKeys_ = std::make_unique<TOptionsHotKeys>(
        *captureHotKey_, *recordHotKey_, keyBinding_, [this] { showHotKeys(); });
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
    if (dialogs_)
        dialogs_->setHotKeyHolder(optionsHotKeys_.get());
    if (formTam_)
        connect(formTam_, &TFormTam::sizeChosen, this, &TFrmMain::setHoleSize);
    limitToDesktop();
}

void TFrmMain::buildToolbar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    ImgSoloParaMoverVentana = new TMoveStrip(Panel1);
    // The strip moves the window as the caption bar does.
    connect(ImgSoloParaMoverVentana, &TMoveStrip::pressed, this, [this](Qt::MouseButton button, const QPoint& at) {
        if (button != Qt::RightButton)
            frame_.beginWindowDrag({}, at, button);
    });
    connect(ImgSoloParaMoverVentana, &TMoveStrip::moved, this,
        [this](const QPoint& at) { frame_.continueWindowDrag(at); });
    connect(ImgSoloParaMoverVentana, &TMoveStrip::released, this, [this] { frame_.endWindowDrag(); });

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
    const int w = std::max(0, width() - 2 * TWindowFrame::kBorderWidth);
    Panel1->setGeometry(TWindowFrame::kBorderWidth, TWindowFrame::kCaptionBarHeight, w, kToolbarHeight);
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
    if (testAttribute(Qt::WA_TranslucentBackground) && isVisible()) {
        // The pixels a resize has just turned from border into hole keep
        // the border: Qt paints, and clears, only inside the shape. Drawn
        // once without it, the hole is cleared whole.
        clearMask();
        repaint();
    }
    setMask(shape);

    if (captureMode() == CaptureMode::Frame) {
        // What a capture will hold: the hole in the pixels the desktop reads
        // out. Where the window is, as Qt has it, tells the output well
        // enough; asking the server would make the native window too early.
        const QRect deviceHole = DeviceHole(shape, hole, DeviceScale());
        const QSize size = desktop_.pictureSize(deviceHole.translated(ToDevicePixels(pos())));
        setWindowTitle(kPlainCaption + QStringLiteral(" (") + QString::number(size.width()) + QStringLiteral("px por ")
            + QString::number(size.height()) + QStringLiteral("px)"));
    } else {
        setWindowTitle(kPlainCaption);
    }
}

void TFrmMain::showModeCaption()
{
    if (captureMode() == CaptureMode::Frame)
        FormResize();
    else
        setWindowTitle(kPlainCaption);
}

void TFrmMain::sacaMarco()
{
    const TFrameMargins& m = SharedState().FrameMargins;
    // The hole's corners as the frame-less modes leave them: right of the
    // hole but with the top margin below the bottom one.
    SharedState().FrameHole = QRect(QPoint(m.left, m.top), QPoint(width() - m.right - 1, m.bottom - 1));
    // Only the caption bar and the toolbar strip stay, without the outer
    // frame: from the bottom margin's row down to the last row above the hole.
    const QRect band(QPoint(m.left, m.bottom), QPoint(width() - m.right - 1, m.top - 1));
    setMask(QRegion(rect()).intersected(QRegion(band)));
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
    if (isRecording())
        return;
    const TFrameMargins& m = SharedState().FrameMargins;
    QSize asked(w, h);
    if (const QRect root = lv::ScreenRect(); !root.isEmpty())
        asked = asked.boundedTo(root.size());
    // Bounded before the margins are added: they must not overflow.
    const QSize hole = ToLogicalSize(asked, DeviceScale()).boundedTo(maximumSize());
    setPlace(QRect(pos(), QSize(hole.width() + m.right + m.left, hole.height() + m.top + m.bottom)));
}

void TFrmMain::limitToDesktop()
{
    // A window larger than the desktop shows nothing more, and one of
    // thousands of millions of pixels would take all memory to draw: every
    // size, from the settings file, the size dialog or the keyboard, stops here.
    const QSize desktop = DesktopLogicalSize();
    if (desktop.isEmpty())
        return;
    setMaximumSize(desktop.expandedTo(minimumSize()));
    if (formTam_) {
        const QRect root = lv::ScreenRect();
        formTam_->SpinAncho->setMaximum(root.width());
        formTam_->SpinAlto->setMaximum(root.height());
    }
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
    const QAction* checked = formatGroup->checkedAction();
    return checked ? checked->data().value<OutputFormat>() : OutputFormat::Jpg;
}

QAction* TFrmMain::formatItem(OutputFormat format) const
{
    for (QAction* a : formatGroup->actions())
        if (a->data().value<OutputFormat>() == format)
            return a;
    return JPGFoto1;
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
    // The recorded area is the hole as it was at the start: no mode change,
    // no moving, no sizing until the stop.
    if (isRecording()) {
        event->accept();
        return;
    }
    // Esc calls off a capture that waits for its delay, and does nothing else.
    if (isCountingDown() && event->key() == Qt::Key_Escape) {
        delay_->cancel();
        event->accept();
        return;
    }
    // Any key, Ctrl alone included, goes back to frame mode first.
    btn_marco->setChecked(true);
    btn_marcoClick();

    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Up: setPlace(geometry().translated(0, -1)); break;
        case Qt::Key_Down: setPlace(geometry().translated(0, 1)); break;
        case Qt::Key_Left: setPlace(geometry().translated(-1, 0)); break;
        case Qt::Key_Right: setPlace(geometry().translated(1, 0)); break;
        default: break;
        }
    } else {
        switch (event->key()) {
        case Qt::Key_Up: setPlace(geometry().adjusted(0, 0, 0, -1)); break;
        case Qt::Key_Down: setPlace(geometry().adjusted(0, 0, 0, 1)); break;
        case Qt::Key_Left: setPlace(geometry().adjusted(0, 0, -1, 0)); break;
        case Qt::Key_Right: setPlace(geometry().adjusted(0, 0, 1, 0)); break;
        default: break;
        }
    }
    event->accept();
}

// The window frame has its own object; these hand it the events.

void TFrmMain::mousePressEvent(QMouseEvent* event)
{
    frame_.mousePressEvent(event);
}

void TFrmMain::mouseMoveEvent(QMouseEvent* event)
{
    frame_.mouseMoveEvent(event);
}

void TFrmMain::mouseReleaseEvent(QMouseEvent* event)
{
    frame_.mouseReleaseEvent(event);
}

void TFrmMain::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    frame_.leaveEvent(event);
}

void TFrmMain::paintEvent(QPaintEvent*)
{
    frame_.paint(SharedState().FrameHole);
}

void TFrmMain::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->popup(event->globalPos());
}

void TFrmMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    frame_.changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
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
    // A desktop that puts every window it is shown where it likes (sway:
    // in the middle) is told where this one was, also after the window has
    // stepped aside for a capture.
    if (desktop_.can(DesktopCapability::PlacesWindows))
        placeThroughDesktop(geometry());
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
    // The file is finished before the program goes: every frame grabbed is in it.
    recorder_->finishSilently();
    FormCloseQuery();
    QWidget::closeEvent(event);
    // A tool window does not end the program by itself; this one does.
    QCoreApplication::quit();
}

} // namespace lv
