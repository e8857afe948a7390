#pragma once
// One capture request, from the button or the hot key to the saved file.
#include "capture/CaptureHost.h"

#include <QString>

#include <exception>
#include <functional>

namespace lv {

inline constexpr const char* kActiveWindowGuardText =
    "Para usar el modo de captura de ventana activa debes pulsar las teclas CTRL + F12 estando en la ventana que "
    "deseas capturar.";
inline constexpr const char* kSaveFailedText =
    "La imagen no se pudo guardar en la carpeta de capturas. Verifica que la carpeta exista y que tenga permisos de "
    "escritura.\r\n";
inline constexpr const char* kCopiedToClipboardText = "La imagen fue copiada al portapapeles.";
inline constexpr const char* kCapturingCaption = "Capturando...";

class TCapturePipeline {
public:
    TCapturePipeline(ICaptureHost& host, ICaptureWriter& writer) : host_(host), writer_(writer) {}

    // Runs one request. A request that arrives while another one has the
    // window hidden is dropped: it would capture a half-repainted screen.
    void run();

    bool waitingForRepaint() const { return waiting_; }

    // Names a new file of `extension` in the captures folder as a capture
    // names its file (the pattern, made unique there) and has `create` make
    // it, going on to the next name when the one tried was taken in the
    // meantime; returns the path. The folder gets its trailing "/". Raises
    // NameTooLongError, or what `create` raised.
    QString createNewFile(const QString& extension, const QString& windowTitle,
        const std::function<void(const QString& path)>& create);
    // The message a save that failed with `error` shows; a null `error` is a
    // save that failed without one (the folder went away under the file).
    static QString saveFailureText(const std::exception_ptr& error, const QString& folder);

private:
    Bitmap takePixels(CaptureMode mode);
    // Returns the saved path, or an empty text after a failed save.
    QString saveToFile(Bitmap& capture, OutputFormat format, const QString& windowTitle, bool& failed);
    void write(Bitmap& capture, OutputFormat format, const QString& path);

    ICaptureHost& host_;
    ICaptureWriter& writer_;
    bool waiting_ = false;
};

} // namespace lv
