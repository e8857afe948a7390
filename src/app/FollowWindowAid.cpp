#include "app/FollowWindowAid.h"

#include "app/DevicePixels.h"
#include "app/FrmMain.h"
#include "app/ServerPosition.h"
#include "capture/CaptureHost.h"
#include "capture/SharedState.h"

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
// seen, and every step asks the desktop about the target.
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

TFollowWindowAid::TFollowWindowAid(TFrmMain& window, ICaptureHost& host, IDesktopBackend& desktop, QTimer& timer)
    : window_(window), host_(host), desktop_(desktop), timer_(timer)
{
    timer_.setInterval(kFollowIntervalMs);
}

bool TFollowWindowAid::available() const
{
    return desktop_.can(DesktopCapability::FollowWindow);
}

void TFollowWindowAid::toggle()
{
    // The item's mark has flipped already; stopping leaves it as the click made it.
    if (timer_.isActive()) {
        timer_.stop();
        return;
    }
    if (!available()) {
        window_.Mantenerposicin1->setChecked(false);
        return;
    }

    host_.showMessage(MessageIcon::Information, QStringLiteral("Seleccionar ventana"),
        QStringLiteral("Después de aceptar este mensaje cliquea sobre la ventana con la que quieras mantener una "
                       "posición relativa y espera 3 segundos."));
    waitHoldingInput(kPickWaitMs);

    // Nothing active at all (a click on the bare desktop) picks no window either.
    const std::optional<DesktopWindow> foreground = desktop_.foregroundWindow();
    const DesktopWindowId picked = foreground ? foreground->id : 0;
    if (picked == 0 || picked == host_.windowId()) {
        host_.showMessage(MessageIcon::Error, QStringLiteral("Lentevisor"),
            QStringLiteral("No se detectó la selección de otra ventana"));
        window_.Mantenerposicin1->setChecked(false);
        return;
    }

    TSharedState& state = SharedState();
    state.FollowTarget = picked;
    host_.bringToFront();
    if (!window_.btn_on_top->isChecked()) {
        window_.btn_on_top->setChecked(true);
        window_.btn_on_topClick();
    }
    host_.showMessage(MessageIcon::Information, QStringLiteral("Seleccionar ventana"),
        QStringLiteral("Seguimiento de ventana activado con éxito! Ahora Lentevisor mantendrá la posición con la "
                       "ventana seleccionada. Puedes desactivarlo volviendo a seleccionar la misma opción."));

    // The distances as they are once the user has closed the message.
    const QRect target = ToLogicalPixels(desktop_.windowOuterRect(state.FollowTarget));
    const QPoint here = ServerTopLeft(window_);
    state.FollowOffsetTop = target.top() - here.y();
    state.FollowOffsetRight = rightEdge(target) - here.x();
    timer_.start();
}

void TFollowWindowAid::step()
{
    if (window_.isRecording())
        return; // the recorded area stays put; following goes on after the stop
    const TSharedState& state = SharedState();
    const QRect target = ToLogicalPixels(desktop_.windowOuterRect(state.FollowTarget));
    if (!target.isEmpty() && desktop_.isWindowViewable(state.FollowTarget)) {
        placeAt(window_, QPoint(rightEdge(target) - state.FollowOffsetRight, target.top() - state.FollowOffsetTop));
        return;
    }

    // Hidden or gone: stop first, so that no step runs while the message is open.
    timer_.stop();
    moveBottomRightToScreenCentre();
    host_.showMessage(MessageIcon::Warning, QStringLiteral("Seguir posición con otra ventana fue desactivado"),
        QStringLiteral("La ventana seleccionada ya no está visible"));
    window_.Mantenerposicin1->setChecked(false);
}

void TFollowWindowAid::moveBottomRightToScreenCentre()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    placeAt(window_,
        QPoint(area.x() + area.width() / 2 - window_.width(), area.y() + area.height() / 2 - window_.height()));
}

} // namespace lv
