#pragma once
// What one capture request needs from the program around it: the options,
// the window and the user. The desktop is the backend's (desktop/). The main
// window provides the real thing; the tests provide fakes, so that the order
// of the steps and every outcome can be checked without a display.
#include "capture/CaptureFailure.h"
#include "capture/CaptureTypes.h"
#include "desktop/DesktopBackend.h"
#include "platform/Bitmap.h"

#include <QRect>
#include <QString>

namespace lv {

class ICaptureHost {
public:
    virtual ~ICaptureHost() = default;

    // Option values, read at the moment they are needed.
    virtual CaptureMode captureMode() const = 0;
    virtual OutputFormat outputFormat() const = 0;
    virtual int gifPaletteIndex() const = 0;     // item index of the palette list
    virtual int jpegQuality() const = 0;         // 1..100
    virtual QString namePattern() const = 0;
    virtual bool soundEnabled() const = 0;
    virtual bool savedDialogWanted() const = 0;  // "No volver a mostrar este mensaje" unchecked
    // Full-screen mode takes the primary monitor (the window: the screen the
    // user works on), or every monitor together (the command line).
    virtual bool fullScreenIsPrimaryMonitor() const = 0;

    // The main window.
    virtual bool isMainWindowActive() const = 0;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void bringToFront() = 0;
    virtual QRect holeOnScreen() const = 0;      // the hole in desktop coordinates (device pixels)
    // The window on the desktop, to know it when it is the foreground one;
    // 0 for none.
    virtual DesktopWindowId windowId() const = 0;
    // Hides the window and comes back once the screen beneath has repainted.
    // Events keep flowing meanwhile.
    virtual void hideAndWait() = 0;
    virtual void showAgain() = 0;
    virtual void enableLastCapture() = 0;        // "Ultima captura..."

    // The user.
    virtual void playCameraSound() = 0;
    // Information only; failures go to captureFailed.
    virtual void showMessage(MessageIcon icon, const QString& title, const QString& text) = 0;
    // Nothing was delivered, or the save failed: said in the host's words.
    virtual void captureFailed(const TCaptureFailure& failure) = 0;
    virtual void setLastCapturePath(const QString& path) = 0; // the post-capture dialog's label
    virtual void showSavedDialog() = 0;                       // modal
};

// The four ways a capture leaves the program. Each raises on failure. A file
// writer makes a new file at `path` and never replaces or follows what stands
// there already: it raises FileExistsError when the path is taken, whether by
// a file, a directory or a link (dangling or not).
class ICaptureWriter {
public:
    virtual ~ICaptureWriter() = default;
    virtual void writeJpeg(const Bitmap& capture, int quality, const QString& path) = 0;
    virtual void writeGif(Bitmap& capture, int paletteIndex, const QString& path) = 0;
    virtual void writeBmp(Bitmap& capture, const QString& path) = 0;
    virtual void writePng(const Bitmap& capture, const QString& path) = 0;
    virtual void copyToClipboard(const Bitmap& capture) = 0;
};

} // namespace lv
