// The placement aids of the main window: always on top, and following the
// position of a window the user picks (the follow aid's).
#include "app/FrmMain.h"

#include "app/DevicePixels.h"
#include "app/FollowWindowAid.h"
#include "app/ServerPosition.h"
#include "desktop/DesktopBackend.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>

namespace lv {

void TFrmMain::connectPlacementAids()
{
    follow_ = std::make_unique<TFollowWindowAid>(*this, host_, desktop_, *TimerPos);
    Mantenerposicin1->setEnabled(follow_->available());
    connect(TimerPos, &QTimer::timeout, this, &TFrmMain::TimerPosTimer);
    connect(btn_on_top, &QToolButton::clicked, this, &TFrmMain::btn_on_topClick);
    connect(Siemprearriba1, &QAction::triggered, this, &TFrmMain::Siemprearriba1Click);
    connect(Mantenerposicin1, &QAction::triggered, this, &TFrmMain::Mantenerposicin1Click);
}

namespace {

// A window just shown is known to the window manager within a few frames;
// one that is still unknown after a couple of seconds stays where it is.
constexpr int kPlaceRetryMs = 50;
constexpr int kPlaceTries = 40;

} // namespace

void TFrmMain::setPlace(const QPoint& at, const QSize& size)
{
    const QRect bounded(at, size.expandedTo(minimumSize()).boundedTo(maximumSize()));
    if (isVisible() && desktop_.can(DesktopCapability::PlacesWindows))
        placeThroughDesktop(bounded); // Qt learns the new place from the window manager's answer
    else
        setGeometry(bounded);
}

void TFrmMain::placeThroughDesktop(const QRect& place)
{
    if (!placeTimer_) {
        placeTimer_ = new QTimer(this);
        placeTimer_->setInterval(kPlaceRetryMs);
        connect(placeTimer_, &QTimer::timeout, this, &TFrmMain::placeThroughDesktopAgain);
    }
    placeWanted_ = place;
    placeTries_ = 0;
    placeTimer_->stop();
    placeThroughDesktopAgain();
}

void TFrmMain::placeThroughDesktopAgain()
{
    const qreal scale = DeviceScale();
    const QRect device(ToDevicePixels(placeWanted_.topLeft()),
        QSize(qRound(placeWanted_.width() * scale), qRound(placeWanted_.height() * scale)));
    if (!isVisible() || desktop_.placeWindow(NativeWindowId(*this), device) || ++placeTries_ >= kPlaceTries)
        placeTimer_->stop();
    else if (!placeTimer_->isActive())
        placeTimer_->start();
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
    follow_->toggle();
}

void TFrmMain::TimerPosTimer()
{
    follow_->step();
}

} // namespace lv
