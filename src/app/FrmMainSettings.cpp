// The settings file: read at the main window's first activation, written when it closes.
#include "app/FrmMain.h"

#include "app/MainDialogs.h"
#include "app/ServerPosition.h"
#include "app/ShowMessage.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "capture/SettingsKeys.h"
#include "capture/SharedState.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace lv {

namespace {

const QString kSection = settings::kSection;

// The screen that holds the most of `frame`; the primary one when none holds any.
const QScreen* screenHolding(const QRect& frame)
{
    const QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 area = qint64{common.width()} * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

void TFrmMain::FormActivate()
{
    // Read once: a settings file of any size costs one pass.
    const TProfileFile file(SettingsFilePath());
    TSharedState& state = SharedState();
    // Not read, and not written at the end either: the user should know why
    // the options they set are not there.
    if (file.tooLarge())
        ShowMessage(this, MessageIcon::Warning, QStringLiteral("Lentevisor"),
            QStringLiteral("El archivo de configuración %1 es demasiado grande (más de 16 MB): Lentevisor no lo ha "
                           "leído y no guardará en él sus opciones. Bórralo o cámbialo de sitio para que vuelva a "
                           "guardarlas.")
                .arg(QDir::toNativeSeparators(SettingsFilePath())));
    // The box had the keyboard; without a window manager to hand it back,
    // nobody would have it once the box is gone.
    if (file.tooLarge())
        activateWindow();

    // Applied together below, once the window is known to stay reachable;
    // a size change lays the hole out again.
    QPoint at(file.readInt(kSection, QStringLiteral("left"), x()), file.readInt(kSection, QStringLiteral("top"), y()));
    const QSize size(file.readInt(kSection, QStringLiteral("width"), width()),
        file.readInt(kSection, QStringLiteral("height"), height()));

    state.FirstRunFlag = file.readInt(kSection, QStringLiteral("FirstRun"), 1) != 0;
    state.CapturesFolder = file.readString(kSection, settings::kCapturesFolder, state.CapturesFolder);

    // Clicking the item flips its mark and sets the dialog's box to match.
    if (file.readInt(kSection, QStringLiteral("CheckNoMostrarMsgGuardada"), 0) != 0)
        MostrarGuardarMsg->trigger();

    if (const auto format = FormatFromSettingsName(
            file.readString(kSection, QStringLiteral("UltimoFormato"), SettingsNameFor(OutputFormat::Jpg))))
        formatItem(*format)->setChecked(true);
    setCaptureDelay(file.readInt(kSection, settings::kCaptureDelay, 0));

    // Keep the window reachable: a corner right of or below every screen (a
    // monitor that is gone, a file from a larger desktop) comes back to the
    // middle of the primary screen.
    if (const QScreen* primary = QGuiApplication::primaryScreen(); primary && !QGuiApplication::screenAt(at)) {
        const QRect area = primary->geometry();
        if (at.y() > area.y() + area.height())
            at.setY(area.y() + area.height() / 2);
        if (at.x() > area.x() + area.width())
            at.setX(area.x() + area.width() / 2);
    }
    // Above or left of every screen (a monitor up or left that is gone), the
    // caption bar and the toolbar would be out of reach: the whole window
    // comes onto the screen it shares most with, its size kept (its top left
    // corner first where it is larger than the screen).
    if (!QGuiApplication::screenAt(at)) {
        const QSize outer = size.expandedTo(minimumSize()).boundedTo(maximumSize());
        if (const QScreen* screen = screenHolding(QRect(at, outer))) {
            const QRect area = screen->geometry();
            at = QPoint(std::clamp(at.x(), area.x(), std::max(area.x(), area.x() + area.width() - outer.width())),
                std::clamp(at.y(), area.y(), std::max(area.y(), area.y() + area.height() - outer.height())));
        }
    }
    setPlace(at, size);

    TimerINI->start();
    settingsAtExit_.emplace([this] {
        if (!settingsWritten_)
            FormCloseQuery();
    });
}

void TFrmMain::FormCloseQuery()
{
    // Every key goes into one copy of the file, written back once.
    TProfileFile file(SettingsFilePath());
    // Without a server (at exit after losing it) this keeps Qt's position,
    // which follows every move the server reported.
    SyncPositionFromServer(*this);
    auto put = [&file](const char* key, const QString& value) {
        file.writeString(kSection, QLatin1String(key), value);
    };
    put("top", QString::number(y()));
    put("left", QString::number(x()));
    put("width", QString::number(width()));
    put("height", QString::number(height()));
    const bool noShow = dialogs_ && dialogs_->noShowAfterCapture();
    put("CheckNoMostrarMsgGuardada", noShow ? QStringLiteral("1") : QStringLiteral("0"));
    put("FirstRun", QStringLiteral("0"));
    put("UltimoFormato", SettingsNameFor(outputFormat()));
    file.writeString(kSection, settings::kCaptureDelay, QString::number(captureDelay()));
    file.save();
    settingsWritten_ = true;
}

} // namespace lv
