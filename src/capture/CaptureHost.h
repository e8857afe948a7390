#pragma once
// What one capture request needs from the program around it. The main window
// provides the real thing; the tests provide fakes, so that the order of the
// steps and every outcome can be checked without a display.
#include "capture/CaptureTypes.h"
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

    // The main window.
    virtual bool isMainWindowActive() const = 0;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void bringToFront() = 0;
    virtual QRect holeOnScreen() const = 0;      // the hole in root-window coordinates (device pixels)
    // Hides the window and comes back once the screen beneath has repainted.
    // Events keep flowing meanwhile.
    virtual void hideAndWait() = 0;
    virtual void showAgain() = 0;
    virtual void enableLastCapture() = 0;        // "Ultima captura..."

    // The desktop.
    virtual QString foregroundWindowTitle() = 0; // at most 99 characters
    virtual QRect foregroundWindowRect() = 0;    // outer rectangle, frame included
    virtual QRect screenRect() = 0;              // what full-screen mode takes (device pixels)
    virtual Bitmap grab(const QRect& rootRect) = 0; // device-dependent, the display's format
    virtual void playCameraSound() = 0;

    // The user.
    virtual void showMessage(MessageIcon icon, const QString& title, const QString& text) = 0;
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
