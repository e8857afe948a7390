#pragma once
// A capture's or a recording's failure as the window tells it: in Spanish, the
// fixed texts where the program has them.
#include "capture/CaptureFailure.h"

#include <QString>

namespace lv {

inline constexpr const char* kSaveFailedText =
    "La imagen no se pudo guardar en la carpeta de capturas. Verifica que la carpeta exista y que tenga permisos de "
    "escritura.\r\n";

inline constexpr const char* kDiskFullText =
    "La grabación no se pudo guardar en la carpeta de capturas: el disco está lleno. Libera espacio en el disco y "
    "vuelve a intentarlo.\r\n";

// The message box's text ("\r\n" between lines).
QString SpanishText(const TCaptureFailure& failure);

} // namespace lv
