/*
 * Turns a failed hand-off to the desktop into a modal warning box. Each Show function composes its
 * text and passes it to warn(), which blocks until the user closes the box. OpenCapturesFolder
 * also makes the attempt itself and reports only when it fails.
 */
#include "dialogs/HandOffFailures.h"

#include "capture/AppPaths.h"
#include "capture/SharedState.h"
#include "dialogs/MailHandoff.h"
#include "platform/qt/Shell.h"

#include <QMessageBox>

namespace lv {

namespace {

void warn(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText); // a path is shown as it is
    box.exec();
}

} // namespace

void ShowOpenFileFailed(QWidget* owner, const QString& path)
{
    warn(owner, QStringLiteral("No se pudo abrir el archivo:\n") + path
            + QStringLiteral("\n\nNo se encontró un programa asociado para abrirlo."));
}

void ShowOpenFolderFailed(QWidget* owner, const QString& folder)
{
    warn(owner, QStringLiteral("No se pudo abrir la carpeta:\n") + folder
            + QStringLiteral("\n\nNo se encontró un programa para abrir carpetas."));
}

void ShowMailFailed(QWidget* owner, const QString& path, std::uint32_t result)
{
    // Every code other than kMailAttachmentNotFound, kMailUnknownRecipient included, gets the
    // second reason.
    const QString reason = result == kMailAttachmentNotFound
        ? QStringLiteral("El archivo no existe o fue borrado")
        : QStringLiteral("No se encontró un programa de correo que abra el mensaje.");
    warn(owner, QStringLiteral("No se pudo enviar el archivo por email:\n") + path + QStringLiteral("\n\n") + reason);
}

bool OpenCapturesFolder(QWidget* owner)
{
    const QString folder = SharedState().CapturesFolder;
    // Creation comes first, because ShellOpen needs a folder that exists.
    CreateCapturesFolder(folder);
    if (ShellOpen(folder))
        return true;
    ShowOpenFolderFailed(owner, folder);
    return false;
}

} // namespace lv
