// Every dialog and message box the program shows, opened the way the user
// opens them: nothing in them is left in English (Qt's own buttons, the
// folder browser), whatever the locale, and each one comes up centred on the
// window that owns it, or on the screen while that window is hidden.
#include "app/AppWindows.h"
#include "capture/SharedState.h"
#include "dialogs/ClickLabel.h"
#include "dialogs/DialogConventions.h"
#include "dialogs/FormAcerca.h"
#include "dialogs/FrmCapGuar.h"
#include "dialogs/FrmOpciones.h"
#include "support/app/MainWindowTest.h"
#include "support/qt/Wait.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace lv {
namespace {

using test::Settle;
using test::WaitUntil;

// Words of Qt's dialogs in English that are no Spanish words ("No" is both).
const QSet<QString>& englishWords()
{
    static const QSet<QString> words{"ok", "yes", "cancel", "choose", "open", "save", "close", "apply", "look", "in",
        "directory", "directories", "folder", "file", "files", "name", "type", "of", "back", "forward", "parent",
        "create", "new", "list", "view", "detail", "size", "kind", "date", "modified", "computer", "rename", "delete",
        "show", "hidden", "recent", "places", "not", "found", "please", "verify", "the", "correct", "was", "given",
        "all", "are", "you", "sure", "want", "to", "go", "drive", "my"};
    return words;
}

QStringList englishWordsIn(const QString& text)
{
    QStringList found;
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    for (const QString& word : plain.split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts))
        if (englishWords().contains(word.toLower()))
            found << word;
    return found;
}

// What the user can read in a dialog: its title, labels, buttons with their
// hints, line edit hints, list and header entries, and the entries of its menus.
QStringList readableTexts(QWidget* window)
{
    QStringList texts{window->windowTitle()};
    for (QWidget* child : window->findChildren<QWidget*>()) {
        const bool shown = child->isVisibleTo(window);
        if (shown && !child->toolTip().isEmpty())
            texts << child->toolTip();
        if (auto* label = qobject_cast<QLabel*>(child); label && shown)
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(child); button && shown)
            texts << button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(child); edit && shown)
            texts << edit->placeholderText();
        // The folder list and the path box hold folder names, not our texts;
        // the sidebar's places and the other boxes' entries are texts.
        if (auto* combo = qobject_cast<QComboBox*>(child); combo && shown
            && combo->objectName() != QLatin1String("lookInCombo"))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* sidebar = qobject_cast<QListView*>(child); sidebar && shown
            && sidebar->objectName() == QLatin1String("sidebar"))
            for (int row = 0; row < sidebar->model()->rowCount(); ++row)
                texts << sidebar->model()->index(row, 0).data().toString();
        // The detail view's headers count also while the list view is shown.
        if (auto* header = qobject_cast<QHeaderView*>(child); header && header->model())
            for (int section = 0; section < header->count(); ++section)
                texts << header->model()->headerData(section, header->orientation()).toString();
    }
    for (QAction* action : window->findChildren<QAction*>())
        texts << action->text() << action->toolTip();
    texts.removeAll(QString());
    return texts;
}

QStringList buttonTexts(QMessageBox* box)
{
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

struct SeenWindow {
    QString name;          // object name of our dialogs, the title of message boxes
    QStringList texts;
    QStringList boxButtons; // message boxes only
    QRectF place;
    QRectF owner;          // the owner's window, or the screen while it is hidden
};

// Takes every modal window that comes up, records it and hands it to the
// test's driver, which closes it (after opening what it opens from there).
class ModalWalker {
public:
    explicit ModalWalker(std::function<void(QWidget*)> drive) : drive_(std::move(drive))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(10);
    }

    std::vector<SeenWindow> seen;

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        for (const QPointer<QWidget>& open : open_)
            if (open == modal && open->isVisible())
                return;
        open_.removeIf([](const QPointer<QWidget>& open) { return !open || !open->isVisible(); });
        open_ << modal;

        SeenWindow window;
        window.texts = readableTexts(modal);
        window.place = modal->frameGeometry();
        QWidget* owner = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
        window.owner = owner && owner->isVisible() ? QRectF(owner->frameGeometry())
                                                   : QRectF(QGuiApplication::primaryScreen()->availableGeometry());
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            window.name = box->windowTitle();
            window.boxButtons = buttonTexts(box);
        } else {
            window.name = modal->objectName().isEmpty() ? modal->windowTitle() : modal->objectName();
        }
        seen.push_back(window);
        // Out of this timer's slot, so that what the driver opens is seen too.
        QTimer::singleShot(0, modal, [this, modal] { drive_(modal); });
    }

    std::function<void(QWidget*)> drive_;
    QTimer poll_;
    QList<QPointer<QWidget>> open_;
};

class DialogWalkTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        // An English desktop: the program's dialogs are Spanish all the same.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(ApplyDialogConventions(*qApp)) << "Qt's Spanish texts (qtbase_es.qm) are missing";
        showMainWindow(QPoint(430, 310));
    }

    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        test::MainWindowTest::TearDown();
    }

    // Closes the window the walker hands over, after opening from it what
    // the user can open there.
    void drive(QWidget* modal)
    {
        const QString name = modal->objectName();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The delete question is answered "No": the dialog stays and is closed below.
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
            else
                box->reject();
            return;
        }
        if (name == QLatin1String("FrmCapGuar")) {
            windows->Dialogs.FrmCapGuar->btnEliminar->click();
        } else if (name == QLatin1String("FrmOpciones")) {
            TFrmOpciones* options = windows->Dialogs.FrmOpciones;
            options->SpeedButton1->click();          // the preview
            options->UseChosenFolder(missingFolder()); // "Carpeta no válida"
            options->SpeedButton2->click();          // the folder browser
            options->HotKeyCapturar->clear();
            QTest::keyClick(options->HotKeyCapturar, Qt::Key_A);
            options->BitBtn1->click();               // a typing key alone: refused
        } else if (name == QLatin1String("FormAcerca")) {
            windows->Dialogs.FormAcerca->HiddenEffectHoldMs = 50;
            QTest::mouseDClick(windows->Dialogs.FormAcerca->Image1, Qt::LeftButton);
        } else if (auto* browser = qobject_cast<QFileDialog*>(modal)) {
            // Qt's own browser, also where the desktop offers one in its own language.
            EXPECT_TRUE(browser->testOption(QFileDialog::DontUseNativeDialog));
            // A folder name that does not exist: the browser says so in a box of its own.
            if (auto* typed = browser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                typed->setText(missingFolder());
                QTest::keyClick(typed, Qt::Key_Return);
            }
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }

    QString missingFolder() const { return dir.filePath(QStringLiteral("no-existe")); }

    QTemporaryDir dir;
};

TEST_F(DialogWalkTest, EveryDialogAndMessageBoxIsSpanishAndCentredOnItsOwner)
{
    ASSERT_TRUE(dir.isValid());
    const QString capture = dir.filePath(QStringLiteral("captura.bmp"));
    {
        QFile file(capture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BM");
    }
    ModalWalker walker([this](QWidget* modal) { drive(modal); });

    w->Ayudarpida1->trigger();
    w->btn_ventana->click();
    w->btn_capturar->click(); // the active-window guard
    w->btn_marco->click();
    windows->Dialogs.setLastCapturePath(dir.filePath(QStringLiteral("borrada.bmp")));
    windows->Dialogs.Ultimacaptura1Click(); // the file is gone
    windows->Dialogs.setLastCapturePath(capture);
    windows->Dialogs.Ultimacaptura1Click(); // the post-capture dialog, and its delete question
    w->Ingresartamaomanualmente1->trigger();
    w->Opcionesmenu->trigger();
    w->Acercade1->trigger();

    struct Expected {
        const char* name;
        QStringList boxButtons;
    };
    const QStringList ok{QStringLiteral("Aceptar")};
    const QString browserTitle = QStringLiteral("Carpeta para guardar las capturas");
    const Expected expected[] = {
        {"Ayuda rápida", ok},
        {"Error", ok},
        {"Lentevisor", ok},
        {"FrmCapGuar", {}},
        {"Confirmar eliminar", {QStringLiteral("Sí"), QStringLiteral("No")}},
        {"FormTam", {}},
        {"FrmOpciones", {}},
        {"Vista previa", ok},
        {"Error", ok},
        {"FolderDialog", {}},
        {"Carpeta para guardar las capturas", ok},
        {"Hot-key no activada", ok},
        {"FormAcerca", {}},
        {"Easter Egg", ok},
    };
    ASSERT_EQ(walker.seen.size(), std::size(expected));
    for (std::size_t i = 0; i < walker.seen.size(); ++i) {
        const SeenWindow& seen = walker.seen[i];
        SCOPED_TRACE(seen.name.toStdString());
        EXPECT_EQ(seen.name.toStdString(), expected[i].name);
        QStringList english;
        for (const QString& text : seen.texts)
            if (!englishWordsIn(text).isEmpty())
                english << text;
        EXPECT_TRUE(english.isEmpty()) << english.join(QStringLiteral(" | ")).toStdString();
        QStringList buttons = seen.boxButtons;
        std::sort(buttons.begin(), buttons.end());
        QStringList wanted = expected[i].boxButtons;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(buttons.join(QLatin1Char('|')).toStdString(), wanted.join(QLatin1Char('|')).toStdString());
        // Centred to the pixel: there is no window manager to add a frame.
        EXPECT_NEAR(seen.place.center().x(), seen.owner.center().x(), 1.0)
            << "at " << seen.place.x() << "," << seen.place.y() << " " << seen.place.width() << "x"
            << seen.place.height();
        EXPECT_NEAR(seen.place.center().y(), seen.owner.center().y(), 1.0);
    }
    // The walk went the whole way: the capture was offered for deletion and kept.
    EXPECT_TRUE(QFile::exists(capture));
}

// A box of the main window while it is hidden (the hot-key warning comes
// while the window is being made) is centred on the screen, not put in a corner.
TEST_F(DialogWalkTest, BoxOfTheHiddenMainWindowIsCentredOnTheScreen)
{
    w->hide();
    Settle();
    ModalWalker walker([this](QWidget* modal) { drive(modal); });
    w->Ayudarpida1->trigger();
    ASSERT_EQ(walker.seen.size(), 1u);
    const SeenWindow& seen = walker.seen[0];
    const QRectF screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(seen.owner, screen);
    EXPECT_NEAR(seen.place.center().x(), screen.center().x(), 1.0);
    EXPECT_NEAR(seen.place.center().y(), screen.center().y(), 1.0);
}

// The folder browser's list says what each entry is in its type column:
// Spanish too, on an English desktop. Qt's Spanish texts leave that column's
// words out.
TEST_F(DialogWalkTest, TheFolderBrowserSaysFolderInSpanish)
{
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("capturas")));
    QFileSystemModel model; // the browser's own kind of list
    const QModelIndex root = model.setRootPath(dir.path());
    ASSERT_TRUE(WaitUntil([&] { return model.rowCount(root) == 1; }));
    const QModelIndex folder = model.index(0, 2, root); // the type column
    EXPECT_EQ(model.data(folder).toString().toStdString(), "Carpeta");
}

// A window manager puts a new window into a frame of its own, which starts at
// 1 x 1 and is sized a moment later. Qt reads the frame once and keeps what
// it read: read in that moment, the main window's frame stays 1 x 1 at its
// corner. Its boxes are centred on the window all the same. Played here by a
// client of the test's own, on a display without a window manager.
// One round trip: the server has done what was asked before it.
void sync(xcb_connection_t* conn)
{
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

TEST_F(DialogWalkTest, BoxIsCentredOnTheWindowWhoseFrameQtReadTooEarly)
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(conn), 0);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closer(conn, xcb_disconnect);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    QRect client = w->geometry();
    const xcb_window_t frame = xcb_generate_id(conn);
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, frame, screen->root, static_cast<std::int16_t>(client.x()),
        static_cast<std::int16_t>(client.y()), 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_reparent_window(conn, static_cast<xcb_window_t>(w->winId()), frame, 0, 0);
    xcb_map_window(conn, frame);
    // The manager places the window in its frame, which moves it: Qt reads the frame anew.
    const std::uint32_t corner[] = {1, 1};
    xcb_configure_window(conn, static_cast<xcb_window_t>(w->winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
    sync(conn);
    ASSERT_TRUE(WaitUntil([&] { return w->frameGeometry().size() == QSize(1, 1); }))
        << "Qt read a frame of " << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    // Now the frame gets its size; Qt keeps the 1 x 1 it read.
    const std::uint32_t size[] = {static_cast<std::uint32_t>(client.width()), static_cast<std::uint32_t>(client.height())};
    xcb_configure_window(conn, frame, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    sync(conn);
    Settle();
    ASSERT_TRUE(WaitUntil([&] { return w->geometry().topLeft() == client.topLeft() + QPoint(1, 1); }));
    client = w->geometry();

    ModalWalker walker([this](QWidget* modal) { drive(modal); });
    w->Ayudarpida1->trigger();
    ASSERT_EQ(walker.seen.size(), 1u);
    const QRectF place = walker.seen[0].place;
    EXPECT_NEAR(place.center().x(), QRectF(client).center().x(), 1.0)
        << "at " << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
    EXPECT_NEAR(place.center().y(), QRectF(client).center().y(), 1.0);
    // Out of the frame again before it goes with this connection.
    xcb_reparent_window(conn, static_cast<xcb_window_t>(w->winId()), screen->root, static_cast<std::int16_t>(client.x()),
        static_cast<std::int16_t>(client.y()));
    sync(conn);
}

} // namespace
} // namespace lv
