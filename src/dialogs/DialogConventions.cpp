#include "dialogs/DialogConventions.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
#include <QWindow>

#include <algorithm>

namespace lv {

namespace {

const QString kTranslatorName = QStringLiteral("lvQtSpanishTexts");
const QString kSupplementName = QStringLiteral("lvQtSpanishTextsSupplement");
const QString kCentringName = QStringLiteral("lvDialogCentring");

// Puts a dialog centred on the window that owns it, or on the primary screen
// while that window is hidden, and keeps it on the owner's screen.
void centre(QDialog& dialog)
{
    const QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const bool ownerShown = owner && owner->isVisible();
    const QScreen* screen = ownerShown ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect screenArea = screen->availableGeometry();
    QRect area = ownerShown ? owner->frameGeometry() : screenArea;
    // Qt asks for a window's frame once and keeps the answer: asked before
    // the window manager had sized its new frame, it keeps a frame of 1 x 1
    // at the window's corner. A frame holds its window; one that does not
    // is not to be believed.
    if (ownerShown && !area.contains(owner->geometry()))
        area = owner->geometry();
    const QSize size = dialog.frameGeometry().size();
    QPoint place(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    place.setX(std::max(screenArea.left(), std::min(place.x(), screenArea.right() + 1 - size.width())));
    place.setY(std::max(screenArea.top(), std::min(place.y(), screenArea.bottom() + 1 - size.height())));
    dialog.move(place);
    // Not a place the program chose: the next showing centres it again.
    dialog.setAttribute(Qt::WA_Moved, false);
}

// Qt places a dialog itself, but guesses a frame of 10 x 40 px where it sees
// none (no window manager, or a frame-less owner like the main window), which
// leaves dialogs off-centre, and takes an owner that is not shown yet (the
// main window while it is being made) as if it were, which puts its boxes in
// the screen's corner. This puts them right. It acts on the dialog's window
// being shown: that comes after the dialog's own show event, so the dialog
// has its final size (a message box sizes itself there), and before the
// window is mapped, so it appears in its place without a jump.
class TDialogCentring : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWindowType())
            return false;
        const auto* window = static_cast<QWindow*>(watched);
        for (QWidget* topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->windowHandle() != window)
                continue;
            // A place the program chose itself stays, as with Qt's own placing.
            if (auto* dialog = qobject_cast<QDialog*>(topLevel); dialog && !dialog->testAttribute(Qt::WA_Moved))
                centre(*dialog);
            break;
        }
        return false;
    }
};

// Qt's texts that its Spanish file leaves out: the folder browser's type
// column ("Folder" for every folder) comes from a part of Qt newer than that
// file's translations.
class TQtTextsSupplement : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        struct Text {
            const char* english;
            const char* spanish;
        };
        static constexpr Text kFileTypes[] = {
            {"Folder", "Carpeta"},
            {"File Folder", "Carpeta de archivos"},
            {"Drive", "Unidad"},
            {"File", "Archivo"},
            {"%1 File", "Archivo %1"},
            {"Shortcut", "Acceso directo"},
            {"Alias", "Alias"},
            {"Unknown", "Desconocido"},
        };
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        for (const Text& text : kFileTypes)
            if (qstrcmp(sourceText, text.english) == 0)
                return QString::fromUtf8(text.spanish);
        return {};
    }
};

} // namespace

bool ApplyDialogConventions(QApplication& app)
{
    if (!app.findChild<QObject*>(kCentringName, Qt::FindDirectChildrenOnly)) {
        auto* centring = new TDialogCentring(&app);
        centring->setObjectName(kCentringName);
        app.installEventFilter(centring);
    }
    if (!app.findChild<QTranslator*>(kSupplementName, Qt::FindDirectChildrenOnly)) {
        auto* supplement = new TQtTextsSupplement(&app);
        supplement->setObjectName(kSupplementName);
        QCoreApplication::installTranslator(supplement);
    }
    if (app.findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly))
        return true;
    // The interface is Spanish by design, so Qt's own texts (the buttons of
    // message boxes, the folder browser) are too, whatever the locale says.
    auto* translator = new QTranslator(&app);
    translator->setObjectName(kTranslatorName);
    if (!translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace lv
