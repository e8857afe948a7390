#pragma once
// How a capture or a recording failed, as a kind: the window words it in
// Spanish, the command line in English. No text of either is made here.
#include "desktop/DesktopFailure.h"

#include <QString>

#include <exception>

namespace lv {

struct TCaptureFailure {
    enum class Kind {
        Desktop,     // the desktop delivered no picture (`desktop` says why)
        SaveFailed,  // the file could not be made or written in `folder`
        DiskFull,    // a recording's file could not be written in `folder`: its disk is full
        NameTooLong, // the name pattern gives a name longer than the folder allows
        Other,       // anything else before the save (a clipboard held by another program)
    };
    Kind kind = Kind::Other;
    DesktopFailure desktop = DesktopFailure::Refused; // with Kind::Desktop
    QString folder; // with Kind::SaveFailed: the captures folder, ending in "/"
    QString detail; // the error's own words (English), where there was an error

    // What a grab or a copy to the clipboard raised.
    static TCaptureFailure OfDesktop(const std::exception_ptr& error);
    // What a save raised; a null `error` is a save that failed without one
    // (the folder went away under the file).
    static TCaptureFailure OfSave(const std::exception_ptr& error, const QString& folder);
};

} // namespace lv
