#include "platform/portal/PortalDesktop.h"

#include "platform/portal/PortalFrameSource.h"
#include "platform/portal/PortalPicture.h"
#include "platform/portal/PortalScreenshot.h"

#include <QPointer>

#include <utility>

namespace lv {

bool TPortalDesktop::Available()
{
    return PortalOffersScreenshot();
}

TPortalDesktop::TPortalDesktop(DesktopLayout layout) : layout_(std::move(layout)) {}

TPortalDesktop::~TPortalDesktop() = default;

QRect TPortalDesktop::screenRect()
{
    return layout_.screen ? layout_.screen() : QRect();
}

QRect TPortalDesktop::primaryMonitorRect()
{
    return layout_.primary ? layout_.primary() : QRect();
}

void TPortalDesktop::grab(const QRect& rect, std::function<void(GrabResult)> done)
{
    if (rect.isEmpty()) {
        done({});
        return;
    }
    // The call deletes itself once it has answered; `calls_` deletes those
    // still waiting when the backend goes.
    auto call = std::make_shared<QPointer<PortalScreenshot>>();
    *call = new PortalScreenshot(
        [this, rect, call, done = std::move(done)](ScreenshotAnswer answer) {
            if (*call)
                (*call)->deleteLater();
            GrabResult result;
            try {
                if (answer.error)
                    std::rethrow_exception(answer.error);
                // Taken out of its file first: whatever follows, the file is gone.
                const QImage desktop = DecodePortalPicture(TakePortalFile(answer.uri));
                result.picture = CropToArea(desktop, screenRect(), rect);
            } catch (...) {
                result.error = std::current_exception();
            }
            done(std::move(result));
        },
        &calls_);
}

std::unique_ptr<IFrameSource> TPortalDesktop::openFrameSource(const QRect& area, bool pointer)
{
    return std::make_unique<PortalFrameSource>(area, pointer);
}

} // namespace lv
