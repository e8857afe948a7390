// The placement aids of the main window: always on top, and following the
// position of a window the user picks.
#include "app/FrmMain.h"

#include "app/DevicePixels.h"
#include "app/ServerPosition.h"
#include "capture/SharedState.h"
#include "platform/x11/ForegroundWindow.h"
#include "platform/x11/WindowState.h"

#include <QAction>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace lv {

namespace {

// Time the user has to click the window to follow.
constexpr int kPickWaitMs = 3000;
// One follow step per frame of a 100 Hz display: faster polling cannot be
// seen, and every step asks the X server about the target.
constexpr int kFollowIntervalMs = 10;

// The right edge as a window rectangle has it: one past the last column.
int rightEdge(const QRect& r)
{
    return r.x() + r.width();
}

// Lets `ms` pass while the program stays drawn and its timers run, but holds
// back the mouse and keyboard input meant for our windows until the wait is
// over, so that the click on the other window is the only thing that counts.
// The held input is handled afterwards, in order.
void waitHoldingInput(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Moves the window to `to` on the server, also when Qt believes it is there already.
void placeAt(QWidget& widget, const QPoint& to)
{
    const QPoint here = ServerTopLeft(widget);
    if (here == to && widget.pos() == to)
        return;
    if (widget.pos() == to)
        widget.move(here); // put Qt's idea right, or the move below is not sent
    widget.move(to);
}

} // namespace

void TFrmMain::connectPlacementAids()
{
    TimerPos->setInterval(kFollowIntervalMs);
    connect(TimerPos, &QTimer::timeout, this, &TFrmMain::TimerPosTimer);
    connect(btn_on_top, &QToolButton::clicked, this, &TFrmMain::btn_on_topClick);
    connect(Siemprearriba1, &QAction::triggered, this, &TFrmMain::Siemprearriba1Click);
    connect(Mantenerposicin1, &QAction::triggered, this, &TFrmMain::Mantenerposicin1Click);
}

void TFrmMain::btn_on_topClick()
{
    // Changing the stay-on-top flag makes Qt hide the window and give it a new
    // native window, which has neither our shape nor the map state of the old one.
    // It also forgets where the window was.
    const bool wasVisible = isVisible();
    const QRect place(ServerTopLeft(*this), size());
    setWindowFlag(Qt::WindowStaysOnTopHint, btn_on_top->isChecked());
    setGeometry(place);
    if (wasVisible && !isVisible())
        show();
    reapplyCaptureMode();
    // The key is grabbed on the root window and survives the change; asking
    // again costs nothing and is left unchecked, like at every other re-grab.
    grabHotKey();
}

void TFrmMain::Siemprearriba1Click()
{
    btn_on_top->setChecked(!btn_on_top->isChecked());
    btn_on_topClick();
    Siemprearriba1->setChecked(btn_on_top->isChecked());
}

void TFrmMain::Mantenerposicin1Click()
{
    // The item's mark has flipped already; stopping leaves it as the click made it.
    if (TimerPos->isActive()) {
        TimerPos->stop();
        return;
    }

    host_.showMessage(MessageIcon::Information, QStringLiteral("Seleccionar ventana"),
        QStringLiteral("Después de aceptar este mensaje cliquea sobre la ventana con la que quieras mantener una "
                       "posición relativa y espera 3 segundos."));
    waitHoldingInput(kPickWaitMs);

    // Nothing active at all (a click on the bare desktop) picks no window either.
    const unsigned long picked = ForegroundWindow().window;
    if (picked == 0 || picked == NativeWindowId(*this)) {
        host_.showMessage(MessageIcon::Error, QStringLiteral("Lentevisor"),
            QStringLiteral("No se detectó la selección de otra ventana"));
        Mantenerposicin1->setChecked(false);
        return;
    }

    TSharedState& state = SharedState();
    state.FollowTarget = picked;
    host_.bringToFront();
    if (!btn_on_top->isChecked()) {
        btn_on_top->setChecked(true);
        btn_on_topClick();
    }
    host_.showMessage(MessageIcon::Information, QStringLiteral("Seleccionar ventana"),
        QStringLiteral("Seguimiento de ventana activado con éxito! Ahora Lentevisor mantendrá la posición con la "
                       "ventana seleccionada. Puedes desactivarlo volviendo a seleccionar la misma opción."));

    // The distances as they are once the user has closed the message.
    const QRect target = ToLogicalPixels(WindowOuterRect(state.FollowTarget));
    const QPoint here = ServerTopLeft(*this);
    state.FollowOffsetTop = target.top() - here.y();
    state.FollowOffsetRight = rightEdge(target) - here.x();
    TimerPos->start();
}

void TFrmMain::TimerPosTimer()
{
    if (isRecording())
        return; // the recorded area stays put; following goes on after the stop
    const TSharedState& state = SharedState();
    const QRect target = ToLogicalPixels(WindowOuterRect(state.FollowTarget));
    if (!target.isEmpty() && IsWindowShown(state.FollowTarget)) {
        placeAt(*this, QPoint(rightEdge(target) - state.FollowOffsetRight, target.top() - state.FollowOffsetTop));
        return;
    }

    // Hidden or gone: stop first, so that no step runs while the message is open.
    TimerPos->stop();
    moveBottomRightToScreenCentre();
    host_.showMessage(MessageIcon::Warning, QStringLiteral("Seguir posición con otra ventana fue desactivado"),
        QStringLiteral("La ventana seleccionada ya no está visible"));
    Mantenerposicin1->setChecked(false);
}

void TFrmMain::moveBottomRightToScreenCentre()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    placeAt(*this, QPoint(area.x() + area.width() / 2 - width(), area.y() + area.height() / 2 - height()));
}

} // namespace lv
