#pragma once
// One capture request, from the button or the hot key to the saved file.
#include "capture/CaptureHost.h"

#include <QString>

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

private:
    Bitmap takePixels(CaptureMode mode);
    // Returns the saved path, or an empty text after a failed save.
    QString saveToFile(Bitmap& capture, OutputFormat format, const QString& windowTitle, bool& failed);

    ICaptureHost& host_;
    ICaptureWriter& writer_;
    bool waiting_ = false;
};

// Makes `name` unique in `folder` (which ends with "/"): X, X [2], X [2] [3]...
// Only existing files count; a directory of that name does not.
QString UniqueCaptureName(const QString& folder, QString name, const QString& extension);

} // namespace lv
