#pragma once
// "Seguir posición con otra ventana": the user picks another program's window
// with a click, and the main window keeps its distance to that window's top
// and right edges until the window is hidden or gone, or the user stops it.
// Only on desktops that let us follow a window; elsewhere it does nothing.
class QTimer;

namespace lv {

class ICaptureHost;
class IDesktopBackend;
class TFrmMain;

class TFollowWindowAid {
public:
    // `timer` runs step() while the window follows; the aid sets its pace.
    TFollowWindowAid(TFrmMain& window, ICaptureHost& host, IDesktopBackend& desktop, QTimer& timer);

    // Whether the desktop tells us where other windows are.
    bool available() const;
    // Starts (asking the user to pick the window) or stops following.
    void toggle();
    // One step: the window to its place beside the target, or the end of
    // following when the target is no longer shown.
    void step();

private:
    void moveBottomRightToScreenCentre();

    TFrmMain& window_;
    ICaptureHost& host_;
    IDesktopBackend& desktop_;
    QTimer& timer_;
};

} // namespace lv
