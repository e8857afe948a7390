/*
 * Sorts a caught exception into a failure kind by rethrowing it and letting the catch clauses
 * match its type; desktop errors met during a save go through the same conversion as those of a
 * grab.
 */
#include "capture/CaptureFailure.h"

#include "capture/CaptureFileName.h"
#include "platform/Errors.h"

namespace lv {

// `error` must not be null, as it is rethrown unchecked; whatever is no DesktopError stays
// Kind::Other.
TCaptureFailure TCaptureFailure::OfDesktop(const std::exception_ptr& error)
{
    TCaptureFailure failure;
    try {
        std::rethrow_exception(error);
    } catch (const DesktopError& e) {
        failure.kind = Kind::Desktop;
        failure.desktop = e.failure();
        failure.detail = QString::fromLocal8Bit(e.what());
    } catch (const std::exception& e) {
        failure.detail = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return failure;
}

TCaptureFailure TCaptureFailure::OfSave(const std::exception_ptr& error, const QString& folder)
{
    TCaptureFailure failure;
    // Stands unless a handler below names a narrower kind.
    failure.kind = Kind::SaveFailed;
    failure.folder = folder;
    if (!error)
        return failure;
    try {
        std::rethrow_exception(error);
    } catch (const NameTooLongError& e) {
        failure.kind = Kind::NameTooLong;
        failure.detail = QString::fromLocal8Bit(e.what());
    } catch (const DiskFullError& e) { // told by a recording only
        failure.kind = Kind::DiskFull;
        failure.detail = QString::fromLocal8Bit(e.what());
    } catch (const DesktopError&) { // a recording whose frames stopped coming
        // Replaces the whole value, so the folder set above is dropped.
        failure = OfDesktop(std::current_exception());
    } catch (const std::exception& e) {
        failure.detail = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return failure;
}

} // namespace lv
