#pragma once
// One capture request, from the button or the hot key to the saved file.
#include "capture/CaptureHost.h"
#include "desktop/DesktopBackend.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace lv {

inline constexpr const char* kActiveWindowGuardText =
    "Para usar el modo de captura de ventana activa debes pulsar las teclas CTRL + F12 estando en la ventana que "
    "deseas capturar.";
inline constexpr const char* kCopiedToClipboardText = "La imagen fue copiada al portapapeles.";
inline constexpr const char* kCapturingCaption = "Capturando...";

class TCapturePipeline {
public:
    TCapturePipeline(ICaptureHost& host, IDesktopBackend& desktop, ICaptureWriter& writer)
        : host_(host), desktop_(desktop), writer_(writer) {}

    // Runs one request. A request that arrives while another one has the
    // window hidden is dropped (it would capture a half-repainted screen), and
    // so is one that arrives while the desktop is still delivering a picture.
    void run();

    bool waitingForRepaint() const { return waiting_; }

    // Names a new file of `extension` in the captures folder as a capture
    // names its file (the pattern, made unique there) and has `create` make
    // it, going on to the next name when the one tried was taken in the
    // meantime; returns the path. The folder gets its trailing "/". Raises
    // NameTooLongError, or what `create` raised.
    QString createNewFile(const QString& extension, const QString& windowTitle,
        const std::function<void(const QString& path)>& create);

    // The steps a capture and a recording share. Before: "Ultima captura..."
    // enabled, the request counted, the captures folder made (a folder that
    // cannot be made shows up as a failed save).
    void beginRequest();
    // After the picture went out (or its save failed): the sound, then
    // `afterSound`, the window in front and, unless the save failed, the
    // last path and the post-capture dialog of a file.
    void endRequest(const QString& savedPath, bool failed, bool toClipboard = false,
        const std::function<void()>& afterSound = {});

    // The title the name pattern gets: the foreground window's, ours as it
    // is now when ours is in front; empty when the desktop cannot tell.
    QString titleOf(const std::optional<DesktopWindow>& foreground) const;

private:
    // Returns the saved path, or an empty text after a failed save.
    QString saveToFile(Bitmap& capture, OutputFormat format, const QString& windowTitle, bool& failed);
    void write(Bitmap& capture, OutputFormat format, const QString& path);

    ICaptureHost& host_;
    IDesktopBackend& desktop_;
    ICaptureWriter& writer_;
    bool waiting_ = false;
};

} // namespace lv
