#include "desktop/DesktopBackend.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <optional>
#include <utility>

namespace lv {

Bitmap GrabAndWait(IDesktopBackend& backend, const QRect& rect)
{
    std::optional<GrabResult> result;
    QEventLoop* waiting = nullptr;
    backend.grab(rect, [&](GrabResult r) {
        result = std::move(r);
        if (waiting != nullptr)
            waiting->quit();
    });
    // A desktop that answered at once needs no event loop (the command line
    // has none running); one that answers later needs one to answer from.
    if (!result && QCoreApplication::instance() == nullptr)
        throw DesktopError(DesktopFailure::Refused, "the desktop answers later, and there is no event loop to wait in");
    if (!result) {
        QEventLoop loop;
        waiting = &loop;
        while (!result)
            loop.exec();
    }
    if (result->error)
        std::rethrow_exception(result->error);
    return std::move(result->picture);
}

} // namespace lv
