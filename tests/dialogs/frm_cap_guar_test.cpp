/*
 * Exercises the dialog shown after a capture: its layout, its four actions on the saved file, and
 * how its box and the main window's menu item follow each other. The fixture builds a main window,
 * the two menu items and a real file, wires them to the dialog, and puts a recording opener on the
 * PATH. Tests that need exec() queue their clicks first and check the outcome after it returns;
 * the others use show(), so clicks run directly. Outcomes are read from visibility, message boxes,
 * files on disk and logged arguments.
 */
#include "dialogs/FrmCapGuar.h"

#include "MailStandIn.h"
#include "UrlRecorder.h"
#include "capture/SharedState.h"
#include "dialogs/ClickLabel.h"
#include "dialogs/HandOffFailures.h"
#include "dialogs/MailHandoff.h"
#include "support/qt/Files.h"
#include "support/qt/Wait.h"
#include "support/widgets/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

using namespace lv;
using lv::test::MessageBoxAnswerer;
using lv::test::Touch;
using lv::test::UrlRecorder;

namespace {

// The dialog as the main window wires it: owned by the main window, with its
// menu items "Mostrar opciones despues de capturar" (checked at start) and
// "Ultima captura..." (enabled by the capture that saved the file).
class PostCaptureDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every path used below lies in this folder, so nothing can go on without it.
        ASSERT_TRUE(dir.isValid());
        mainWindow.setObjectName("FrmMain");
        mainWindow.resize(200, 100);
        mainWindow.show();
        mostrar.setCheckable(true);
        mostrar.setChecked(true);
        dialog = std::make_unique<TFrmCapGuar>(&mainWindow);
        dialog->MostrarGuardarMsg = &mostrar;
        dialog->Ultimacaptura1 = &ultima;
        // triggered is not emitted by setChecked(), so a test can preset the mark without running
        // the dialog's slot; trigger() both flips the mark and runs it.
        QObject::connect(&mostrar, &QAction::triggered, dialog.get(), &TFrmCapGuar::MostrarGuardarMsgClick);
        QObject::connect(&ultima, &QAction::triggered, dialog.get(), &TFrmCapGuar::Ultimacaptura1Click);
        // Only the name is set here. The folder is not created, which the folder test depends on.
        SharedState().CapturesFolder = dir.path() + "/capturas/";
        file = Touch(dir.filePath("3-7-2007 14.7.5 1.jpg"));
        dialog->LabelPath->setText(file);
    }

    void TearDown() override
    {
        // The dialog goes while its parent window and the menu items it points to still exist.
        dialog.reset();
        lv::test::Settle(0);
    }

    // Shows the dialog modally, runs `inside` once it is up, and returns when it closes.
    void runModal(std::function<void()> inside)
    {
        // Has to be queued before exec(), which blocks until the dialog closes. If `inside` leaves
        // the dialog open, this call does not return.
        lv::test::WhenModal(dialog.get(), std::move(inside));
        dialog->exec();
    }

    QTemporaryDir dir;
    // Declared before the dialog, so it is destroyed after it. The other way round, the window
    // would delete its child and the unique_ptr would delete it a second time.
    QWidget mainWindow;
    QAction mostrar{"Mostrar opciones despues de capturar"};
    QAction ultima{"Ultima captura..."};
    std::unique_ptr<TFrmCapGuar> dialog;
    QString file;
    // Part of the fixture, so files and folders opened in these tests go to the script and not to
    // a real program.
    UrlRecorder desktop;
};

} // namespace

TEST_F(PostCaptureDialog, ControlsTextsAndPlaces)
{
    EXPECT_EQ(dialog->objectName(), "FrmCapGuar");
    EXPECT_EQ(dialog->windowTitle(), "Lentevisor");
    EXPECT_EQ(dialog->size(), QSize(308, 270));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowSystemMenuHint);

    struct Expected {
        const char* name;
        QRect place;   // an empty size: only the top left corner is fixed
        QString text;
    };
    const Expected controls[] = {
        {"Panel1", {0, 0, 308, 49}, ""},
        {"Label1", {16, 16, 0, 0}, "Captura guardada en:"},
        {"Image1", {256, 8, 32, 32}, ""},
        {"LabelPath", {16, 64, 273, 41}, file},
        {"btnAbrir", {24, 104, 23, 22}, ""},
        {"Label2", {56, 108, 0, 0}, "Abrir el archivo con el programa asociado"},
        {"btnAbrirCarpeta", {24, 130, 23, 22}, ""},
        {"Label3", {56, 134, 0, 0}, "Abrir la carpeta de capturas"},
        {"btnEnviar", {24, 156, 23, 22}, ""},
        {"Label4", {56, 161, 0, 0}, "Enviar por email como dato adjunto"},
        {"btnEliminar", {24, 182, 23, 22}, ""},
        {"Label5", {56, 188, 0, 0}, "Eliminar archivo del disco"},
        {"Bevel1", {16, 215, 273, 4}, ""},
        {"CheckNoMostrarMsgGuardada", {14, 238, 187, 17}, "No volver a mostrar este mensaje"},
        {"BitBtn1", {216, 232, 75, 25}, "Cerrar"},
    };
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.name);
        auto* widget = dialog->findChild<QWidget*>(e.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry().topLeft(), e.place.topLeft());
        if (!e.place.size().isEmpty()) {
            EXPECT_EQ(widget->size(), e.place.size());
        }
        // Empty texts are skipped for labels and buttons alike, so the picture and the four icon
        // buttons are checked only for place and size here.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !e.text.isEmpty()) {
            EXPECT_EQ(label->text(), e.text);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !e.text.isEmpty()) {
            EXPECT_EQ(button->text(), e.text);
        }
    }
    EXPECT_FALSE(dialog->Image1->pixmap().isNull());
    EXPECT_EQ(dialog->Label4->toolTip(), "(utilizando la cuenta predeterminada del programa de correo)");
    EXPECT_FALSE(dialog->CheckNoMostrarMsgGuardada->isChecked());
    // The default button is the one that Enter presses, which the closing test below makes use of.
    EXPECT_TRUE(dialog->BitBtn1->isDefault());
    // The icon buttons stay out of the keyboard focus and carry no tool tip; the clickable label
    // beside each one says what it does.
    for (QToolButton* button : {dialog->btnAbrir, dialog->btnAbrirCarpeta, dialog->btnEnviar, dialog->btnEliminar}) {
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
        EXPECT_TRUE(button->toolTip().isEmpty());
        EXPECT_FALSE(button->icon().isNull());
    }
    for (QLabel* label : {dialog->Label2, dialog->Label3, dialog->Label4, dialog->Label5})
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor) << label->objectName().toStdString();
}

// "Cerrar" (or Enter) brings the menu item into line with the box, inverted.
TEST_F(PostCaptureDialog, CloseSetsTheMenuItemToTheOppositeOfTheBox)
{
    struct Case {
        const char* what;
        bool tick;
        bool itemBefore;
        bool useEnter;
    };
    // The third case starts with the item unchecked and ends with it checked, so closing writes
    // the item in both directions and does not merely clear it.
    const Case cases[] = {
        {"tick, Cerrar", true, true, false},
        {"tick, Enter", true, true, true},
        {"no tick, item unchecked before", false, false, false},
        {"no tick, Enter", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same dialog serves all cases, so item and box are put back to a known state each
        // time. In the first case the item starts checked and the box clear; the click ticks the
        // box, and closing then unchecks the item.
        mostrar.setChecked(c.itemBefore);
        dialog->CheckNoMostrarMsgGuardada->setChecked(false);
        runModal([&] {
            if (c.tick)
                QTest::mouseClick(dialog->CheckNoMostrarMsgGuardada, Qt::LeftButton);
            if (c.useEnter) {
                // keyClick() delivers to the widget it is given, whatever has the focus. Sending
                // it to the focused widget, here possibly the box just clicked, follows the path
                // of a real key press.
                QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog.get();
                QTest::keyClick(target, Qt::Key_Return);
            } else {
                QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
            }
        });
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->CheckNoMostrarMsgGuardada->isChecked(), c.tick);
        EXPECT_EQ(mostrar.isChecked(), !c.tick);
    }
}

// Leaving through an action does not touch the menu item: it keeps its mark
// until it is next clicked, and that click sets the box from the new mark.
TEST_F(PostCaptureDialog, LeavingThroughTheFolderKeepsTheMenuItemUntilItIsClicked)
{
    runModal([&] {
        // Leaves box and item both set, a pair that closing with "Cerrar" would not leave behind.
        QTest::mouseClick(dialog->CheckNoMostrarMsgGuardada, Qt::LeftButton);
        QTest::mouseClick(dialog->btnAbrirCarpeta, Qt::LeftButton);
    });
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->CheckNoMostrarMsgGuardada->isChecked());
    EXPECT_TRUE(mostrar.isChecked());

    mostrar.trigger();   // unchecks the item
    EXPECT_FALSE(mostrar.isChecked());
    // The box was already ticked, so this trigger leaves it as it was; only the second one shows
    // that the slot writes to it.
    EXPECT_TRUE(dialog->CheckNoMostrarMsgGuardada->isChecked());
    mostrar.trigger();   // checks it again: the dialog is wanted again
    EXPECT_FALSE(dialog->CheckNoMostrarMsgGuardada->isChecked());
}

TEST_F(PostCaptureDialog, OpenFolderCreatesAndOpensTheCapturesFolder)
{
    const QString folder = SharedState().CapturesFolder;
    // Makes sure that the folder found afterwards was created by the click.
    ASSERT_FALSE(QFileInfo::exists(folder));
    // Clicks the label, where the test above used the button beside it; both lead to the same
    // action.
    runModal([&] { QTest::mouseClick(dialog->Label3, Qt::LeftButton); });
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_EQ(desktop.urls().size(), 1u);
    EXPECT_EQ(desktop.urls()[0], QUrl::fromLocalFile(folder));
}

TEST_F(PostCaptureDialog, OpenFolderClicksTheMainWindowsFolderButtonWhenWired)
{
    QPushButton folderButton("Abrir carpeta capturas");
    int clicks = 0;
    QObject::connect(&folderButton, &QPushButton::clicked, [&] { ++clicks; });
    // With this pointer set, the dialog passes the click on and opens nothing itself, which is why
    // the recorder stays empty.
    dialog->btn_abrirCarp = &folderButton;
    // runModal() returns without a reject(), so a button that leaves the outcome property unset
    // counts as having opened the folder.
    runModal([&] { dialog->btnAbrirCarpeta->click(); });
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(desktop.urls().empty());
}

TEST_F(PostCaptureDialog, OpenFileHandsItToTheDesktopAndStaysOpen)
{
    // Shown without exec(), because this action must leave the dialog open and nothing would end
    // the modal loop.
    dialog->show();
    QTest::mouseClick(dialog->btnAbrir, Qt::LeftButton);
    QTest::mouseClick(dialog->Label2, Qt::LeftButton);
    // One URL from the button and one from its label, so both trigger the action exactly once.
    ASSERT_EQ(desktop.urls().size(), 2u);
    EXPECT_EQ(desktop.urls()[0], QUrl::fromLocalFile(file));
    EXPECT_EQ(desktop.urls()[1], QUrl::fromLocalFile(file));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PostCaptureDialog, DeleteAskedAndRefusedChangesNothing)
{
    MessageBoxAnswerer answerer(QMessageBox::No);
    dialog->show();
    QTest::mouseClick(dialog->Label5, Qt::LeftButton);
    // The click returns only after the question has been answered, so the record is complete at
    // this point.
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].text, "¿Eliminar permanentemente el archivo?");
    EXPECT_EQ(answerer.seen[0].title, "Confirmar eliminar");
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Question);
    // The question belongs to the dialog, which is still up; the later warning about a missing
    // file belongs to the main window.
    EXPECT_EQ(answerer.seen[0].owner, dialog.get());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(ultima.isEnabled());
    EXPECT_TRUE(dialog->isVisible());
}

// Deleting disables "Ultima captura..."; choosing it all the same (the item
// is only a menu entry) warns that the file is gone.
TEST_F(PostCaptureDialog, DeleteThenLastCapture)
{
    MessageBoxAnswerer answerer(QMessageBox::Yes);
    // A confirmed deletion closes the dialog by itself, and that is what lets this call return.
    runModal([&] { dialog->btnEliminar->click(); });
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(".Trash")));   // gone for good
    EXPECT_FALSE(ultima.isEnabled());
    EXPECT_FALSE(dialog->isVisible());

    // Called as a slot because the item is now disabled. The path label still names the deleted
    // file, so the file's absence is noticed on disk.
    dialog->Ultimacaptura1Click();
    ASSERT_EQ(answerer.seen.size(), 2u);
    EXPECT_EQ(answerer.seen[1].text, "El archivo no existe o fue borrado");
    EXPECT_EQ(answerer.seen[1].title, "Lentevisor");
    EXPECT_EQ(answerer.seen[1].icon, QMessageBox::Warning);
    EXPECT_EQ(answerer.seen[1].owner, &mainWindow);
    EXPECT_FALSE(ultima.isEnabled());
}

// The dialog must not claim a deletion that did not happen. A folder that
// holds a file cannot be removed as a file, whatever the user's rights.
TEST_F(PostCaptureDialog, DeleteThatFailsIsReportedAndKeepsTheDialog)
{
    const QString notAFile = dir.filePath("4.jpg");
    ASSERT_TRUE(QDir().mkdir(notAFile));
    // A file inside keeps the folder from being removed even as an empty directory.
    Touch(notAFile + "/inside");
    dialog->LabelPath->setText(notAFile);
    MessageBoxAnswerer answerer(QMessageBox::Yes);
    dialog->show();
    dialog->btnEliminar->click();
    EXPECT_TRUE(QFileInfo::exists(notAFile + "/inside"));
    // Two boxes: the confirmation, answered with Yes, and then the report of the failure.
    ASSERT_EQ(answerer.seen.size(), 2u);
    EXPECT_EQ(answerer.seen[1].title, "Error");
    EXPECT_EQ(answerer.seen[1].text, "No se pudo eliminar el archivo:\n" + notAFile);
    EXPECT_EQ(answerer.seen[1].icon, QMessageBox::Warning);
    // The item is disabled only after a deletion that worked; here it still leads to something
    // that exists.
    EXPECT_TRUE(ultima.isEnabled());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PostCaptureDialog, LastCaptureShowsTheDialogOnlyForAnExistingFile)
{
    struct Case {
        const char* what;
        // A function, so that a file is created and removed when its own case runs and not while
        // the table is built.
        std::function<QString()> path;
        bool shown;
    };
    const Case cases[] = {
        {"saved file", [&] { return file; }, true},
        {"file deleted outside the program",
            [&] {
                const QString gone = Touch(dir.filePath("gone.jpg"));
                QFile::remove(gone);
                return gone;
            },
            false},
        {"after a clipboard capture: the folder itself", [&] { return dir.path() + "/"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case with a missing file disables the item, so it is enabled again for the next one.
        ultima.setEnabled(true);
        dialog->LabelPath->setText(c.path());
        MessageBoxAnswerer answerer;
        bool sawDialog = false;
        lv::test::WhenModal(dialog.get(), [&] {
            sawDialog = true;
            dialog->BitBtn1->click();
        });
        ultima.trigger();
        // Leaves a little time for a dialog that should not appear to show up before the flag is
        // read.
        lv::test::Settle(30);
        EXPECT_EQ(sawDialog, c.shown);
        EXPECT_EQ(answerer.seen.size(), c.shown ? 0u : 1u);
        if (!c.shown) {
            EXPECT_EQ(answerer.seen[0].text, "El archivo no existe o fue borrado");
        }
        EXPECT_EQ(ultima.isEnabled(), c.shown);
    }
}

// The one send through the program's own mail service in this test program:
// whether a mail program exists is decided once per run.
TEST_F(PostCaptureDialog, SendByMailHandsTheFileToTheMailProgramAndCloses)
{
    lv::test::MailStandIn mail;
    // From here the PATH holds only the script's folder, so no other mail program can be picked
    // up.
    mail.activate();
    // Blanks, both kinds of quotes, a line break and a leading dash would each break a command
    // line put together as text. The name must arrive as a single argument, and the NUL-terminated
    // log keeps its line break intact.
    const QString name = QStringLiteral("-x \"d\" 'q'\n2.jpg");
    const QString awkward = Touch(dir.filePath(name));
    dialog->LabelPath->setText(awkward);
    MessageBoxAnswerer answerer;
    runModal([&] { QTest::mouseClick(dialog->Label4, Qt::LeftButton); });
    EXPECT_FALSE(dialog->isVisible());
    // The whole list is compared, order included. The subject is sent as UTF-8, while the
    // attachment's path uses the file system's encoding.
    const QList<QByteArray> expected{"--utf8", "--subject",
        QStringLiteral("Enviando por correo electrónico -x \"d\" 'q'\n2.jpg").toUtf8(), "--attach",
        QFile::encodeName(awkward)};
    EXPECT_EQ(mail.arguments(), expected);
    EXPECT_TRUE(answerer.seen.empty());
    EXPECT_TRUE(QFile::exists(awkward));
}

// A hand-off that no program takes is told to the user, naming the file or
// folder, and the dialog stays open for another choice. The desktop's opener
// and mail program fail as xdg-open and xdg-email do when they find no
// program (exit 3, a line on stderr only), or are not there at all.
TEST_F(PostCaptureDialog, HandOffsThatFailAreToldAndKeepTheDialog)
{
    const QString folder = SharedState().CapturesFolder;
    const QByteArray noProgram = "echo \"no method available for opening '$1'\" >&2; exit 3";
    const QString openFailed = "No se pudo abrir el archivo:\n" + file
        + "\n\nNo se encontró un programa asociado para abrirlo.";
    const QString folderFailed = "No se pudo abrir la carpeta:\n" + folder
        + "\n\nNo se encontró un programa para abrir carpetas.";
    const QString mailFailed = "No se pudo enviar el archivo por email:\n" + file
        + "\n\nNo se encontró un programa de correo que abra el mensaje.";
    const std::function<QToolButton*()> buttons[] = {
        [&] { return dialog->btnAbrir; }, [&] { return dialog->btnAbrirCarpeta; }, [&] { return dialog->btnEnviar; }};
    // Same order as the buttons: the index picks an action together with its message.
    const QString texts[] = {openFailed, folderFailed, mailFailed};
    // Two states of the programs times three actions make six rounds, each with its own scripts,
    // mail object and message record.
    for (bool openerThere : {true, false}) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(::testing::Message() << "action " << i << (openerThere ? ", failing" : ", missing")
                                              << " opener");
            // Goes on the PATH ahead of the fixture's recorder, so this failing opener is the one
            // found. Being declared before the other PATH changes, it is undone after them.
            UrlRecorder failing(noProgram);
            lv::test::MailStandIn mailProgram(noProgram);
            // Without them, the PATH holds no program at all.
            std::optional<lv::test::ScopedEnv> path;
            if (!openerThere)
                path.emplace("PATH", QFile::encodeName(dir.filePath("nothing")).toStdString());
            else if (i == 2)
                mailProgram.activate();
            TSimpleMail mail;   // looks its program up at its first send, under this PATH
            dialog->Mail = &mail;
            MessageBoxAnswerer answerer;
            bool stayed = false;
            runModal([&] {
                QTest::mouseClick(buttons[i](), Qt::LeftButton);
                // Noted before reject(), which closes the dialog in any case because exec() has to
                // end.
                stayed = dialog->isVisible();
                dialog->reject();
            });
            EXPECT_TRUE(stayed);
            ASSERT_EQ(answerer.seen.size(), 1u);
            EXPECT_EQ(answerer.seen[0].title, "Error");
            EXPECT_EQ(answerer.seen[0].text, texts[i]);
            EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Warning);
            EXPECT_EQ(answerer.seen[0].owner, dialog.get());
            // Shows that the message follows from one attempt that failed, not from an opener that
            // was never called.
            if (openerThere && i < 2) {
                EXPECT_EQ(failing.urls().size(), 1u);
            }
            if (openerThere && i == 2) {
                EXPECT_TRUE(mailProgram.ran());
            }
            // The dialog outlives this round's mail object, so its pointer is cleared before that
            // object is destroyed.
            dialog->Mail = nullptr;
        }
    }
}

// The folder button of the main window reports a failure itself; the dialog
// that clicked it learns the outcome from the button and stays.
TEST_F(PostCaptureDialog, FolderButtonThatFailedKeepsTheDialog)
{
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened);
        QPushButton folderButton("Abrir carpeta capturas");
        QObject::connect(&folderButton, &QPushButton::clicked,
            [&] { folderButton.setProperty(kFolderOpenedProperty, opened); });
        dialog->btn_abrirCarp = &folderButton;
        bool stayed = false;
        runModal([&] {
            dialog->btnAbrirCarpeta->click();
            stayed = dialog->isVisible();
            // Needed in the round that fails, where the dialog stays open and exec() would not
            // return.
            dialog->reject();
        });
        EXPECT_EQ(stayed, !opened);
    }
}

// A main window that only names its controls, as its form does, is found
// without any wiring.
TEST(PostCaptureDialogUnwired, FindsTheMainWindowsControlsByName)
{
    QTemporaryDir dir;
    QWidget mainWindow;
    auto* menu = new QMenu(&mainWindow);
    QAction* mostrar = menu->addAction("Mostrar opciones despues de capturar");
    // The object names equal the dialog's member names that the fixture fills in by hand; here the
    // names are all the dialog has to go by.
    mostrar->setObjectName("MostrarGuardarMsg");
    mostrar->setCheckable(true);
    mostrar->setChecked(true);
    QAction* ultima = menu->addAction("Ultima captura...");
    ultima->setObjectName("Ultimacaptura1");
    // The button sits one level down, in a panel, and the menu items belong to the menu, so a
    // search of the window's direct children alone would miss them. It is a tool button here and a
    // push button in the tests above; the dialog takes either.
    auto* panel = new QWidget(&mainWindow);
    auto* folderButton = new QToolButton(panel);
    folderButton->setObjectName("btn_abrirCarp");
    int folderClicks = 0;
    QObject::connect(folderButton, &QToolButton::clicked, [&] { ++folderClicks; });
    mainWindow.show();

    TFrmCapGuar dialog(&mainWindow);
    dialog.show();
    dialog.CheckNoMostrarMsgGuardada->setChecked(true);
    dialog.BitBtn1Click();
    EXPECT_FALSE(mostrar->isChecked());

    // Each action closes the dialog, so it is shown again before the next one.
    dialog.show();
    dialog.btnAbrirCarpetaClick();
    EXPECT_EQ(folderClicks, 1);

    dialog.LabelPath->setText(Touch(dir.filePath("a.jpg")));
    MessageBoxAnswerer answerer(QMessageBox::Yes);
    dialog.show();
    dialog.btnEliminarClick();
    // The deletion reached the menu item that was found by its name.
    EXPECT_FALSE(ultima->isEnabled());
}
