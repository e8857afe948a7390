/*
 * Turns a failure record into the sentence the user reads. The failure's kind is looked at first:
 * a desktop failure goes on to a second switch over its own reason, a failed save or a full disk
 * gets a fixed text with the folder added, and a kind without a fixed text falls back to the
 * detail the failure carries.
 */
#include "app/FailureMessages.h"

#include "capture/CaptureFileName.h"

namespace lv {

namespace {

QString desktopText(DesktopFailure failure)
{
    switch (failure) {
    case DesktopFailure::NoDesktop:
        return QStringLiteral("No se pudo capturar la pantalla: no hay ningún escritorio al que acceder.");
    case DesktopFailure::WaylandDesktop:
        return QStringLiteral(
            "No se pudo capturar la pantalla: este escritorio Wayland no deja que los programas lean su imagen. No se "
            "guardó nada.\r\nPara capturar, instala el portal de escritorio de este escritorio (xdg-desktop-portal) o "
            "inicia una sesión X11.");
    case DesktopFailure::Refused:
        return QStringLiteral("No se pudo capturar la pantalla: el escritorio rechazó la captura. No se guardó nada.");
    case DesktopFailure::NotOffered:
        return QStringLiteral(
            "No se pudo capturar: este escritorio no ofrece a los programas lo que esta captura necesita. No se guardó "
            "nada.");
    case DesktopFailure::NoActiveWindow:
        return QStringLiteral(
            "No se pudo capturar: este escritorio no indica cuál es la ventana activa. Usa el modo de marco o de "
            "pantalla completa.");
    }
    // Without a default label, a compiler that checks switches can point out a reason that has no
    // text. A value matching no case gives a null string.
    return {};
}

} // namespace

QString SpanishText(const TCaptureFailure& failure)
{
    switch (failure.kind) {
    case TCaptureFailure::Kind::Desktop: return desktopText(failure.desktop);
    // The fixed text ends in a line break, so the folder stands on a line of its own; the
    // disk-full text works the same way.
    case TCaptureFailure::Kind::SaveFailed: return QString::fromUtf8(kSaveFailedText) + failure.folder;
    case TCaptureFailure::Kind::DiskFull: return QString::fromUtf8(kDiskFullText) + failure.folder;
    case TCaptureFailure::Kind::NameTooLong: return QString::fromUtf8(kNameTooLongText);
    case TCaptureFailure::Kind::Other: break;
    }
    // A clipboard held by another program, say: its own words.
    return failure.detail;
}

} // namespace lv
