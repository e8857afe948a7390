#pragma once
// The few values the windows share for the whole run. The options themselves
// are not kept here: the controls that show them hold them.
#include "desktop/DesktopBackend.h"

#include <QRect>
#include <QString>

namespace lv {

struct TFrameMargins {
    int top = 59;
    int bottom = 4;
    int right = 4;
    int left = 4;
};

struct TSharedState {
    QString CapturesFolder;       // ends with "/"
    int CaptureCount = 0;         // captures requested since start; the first is 1
    TFrameMargins FrameMargins;   // from the window's outer edges
    QRect FrameHole;              // the hole, in window coordinates
    bool FirstRunFlag = false;
    DesktopWindowId FollowTarget = 0; // the window the main window follows, 0 for none
    int FollowOffsetTop = 0;
    int FollowOffsetRight = 0;
};

// The one instance, owned by the main window's module.
TSharedState& SharedState();

} // namespace lv
