// The settings file: read at the main window's first activation, written when it closes.
#include "app/FrmMain.h"

#include "capture/AppPaths.h"
#include "app/MainDialogs.h"
#include "capture/PrivateProfile.h"
#include "app/ServerPosition.h"
#include "capture/SharedState.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace lv {

namespace {

const QString kSection = QStringLiteral("General");

QAction* formatItem(TFrmMain& w, OutputFormat format)
{
    switch (format) {
    case OutputFormat::Jpg: return w.JPGFoto1;
    case OutputFormat::Gif: return w.GIFImagen1;
    case OutputFormat::Bmp: return w.BMP1;
    case OutputFormat::Clipboard: break;
    }
    return w.Copiaralportapapeles1;
}

} // namespace

void TFrmMain::FormActivate()
{
    const QString file = SettingsFilePath();
    TSharedState& state = SharedState();

    // Each value is applied at once; a size change lays the hole out again.
    move(x(), GetPrivateProfileInt(kSection, QStringLiteral("top"), y(), file));
    move(GetPrivateProfileInt(kSection, QStringLiteral("left"), x(), file), y());
    resize(GetPrivateProfileInt(kSection, QStringLiteral("width"), width(), file), height());
    resize(width(), GetPrivateProfileInt(kSection, QStringLiteral("height"), height(), file));

    state.FirstRunFlag = GetPrivateProfileInt(kSection, QStringLiteral("FirstRun"), 1, file) != 0;
    state.CapturesFolder =
        GetPrivateProfileString(kSection, QStringLiteral("carpetaCapturas"), state.CapturesFolder, file);

    // Clicking the item flips its mark and sets the dialog's box to match.
    if (GetPrivateProfileInt(kSection, QStringLiteral("CheckNoMostrarMsgGuardada"), 0, file) != 0)
        MostrarGuardarMsg->trigger();

    if (const auto format = FormatFromSettingsName(
            GetPrivateProfileString(kSection, QStringLiteral("UltimoFormato"), QStringLiteral("JPG"), file)))
        formatItem(*this, *format)->setChecked(true);

    // Keep the window reachable on the primary screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->size();
        if (y() > s.height())
            move(x(), s.height() / 2);
        if (x() > s.width())
            move(s.width() / 2, y());
    }

    TimerINI->start();
}

void TFrmMain::FormCloseQuery()
{
    const QString file = SettingsFilePath();
    SyncPositionFromServer(*this);
    auto put = [&file](const char* key, const QString& value) {
        WritePrivateProfileString(kSection, QLatin1String(key), value, file);
    };
    put("top", QString::number(y()));
    put("left", QString::number(x()));
    put("width", QString::number(width()));
    put("height", QString::number(height()));
    const bool noShow = dialogs_ && dialogs_->noShowAfterCapture();
    put("CheckNoMostrarMsgGuardada", noShow ? QStringLiteral("1") : QStringLiteral("0"));
    put("FirstRun", QStringLiteral("0"));
    put("UltimoFormato", SettingsNameFor(outputFormat()));
}

} // namespace lv
