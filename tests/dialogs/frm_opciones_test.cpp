#include "dialogs/FrmOpciones.h"

#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "capture/SharedState.h"
#include "dialogs/HotKeyHolder.h"
#include "support/qt/Wait.h"
#include "support/widgets/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <initializer_list>
#include <memory>
#include <utility>

using namespace lv;
using lv::test::MessageBoxAnswerer;
using lv::test::WaitUntil;

namespace {

// Shared by storedFolder() and the tests that plant a folder in the file, so both sides address
// the same entry.
const QString kSection = QStringLiteral("General");
const QString kKey = QStringLiteral("carpetaCapturas");

QString storedFolder()
{
    return GetPrivateProfileString(kSection, kKey, QStringLiteral("<none>"), SettingsFilePath());
}

// Each test starts without a settings file and with the folder the main
// window sets at start.
class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An invalid temporary directory has an empty path, and startFolder would then become
        // "/capturas/" at the root of the file system.
        ASSERT_TRUE(dir.isValid());
        QFile::remove(SettingsFilePath());
        // Only a string: the folder is not created on disk. It ends in a slash, the same form the
        // dialog gives to a chosen folder.
        startFolder = dir.path() + "/capturas/";
        // SharedState outlives a single test, so both values are set again here; otherwise a
        // folder or count left by one test would show up in the next.
        SharedState().CapturesFolder = startFolder;
        SharedState().CaptureCount = 0;
    }

    void TearDown() override
    {
        // The dialog goes first, while its parent window is still alive and before the file is
        // removed, so nothing it might write on the way out can reach the next test.
        dialog.reset();
        QFile::remove(SettingsFilePath());
        lv::test::Settle(0);
    }

    // Builds a dialog and makes the fixture its owner. The new dialog is constructed before the
    // assignment destroys the previous one, and any reference from an earlier call dangles
    // afterwards. Settings must be in the file before this call, because the tests expect the
    // controls to hold them as soon as it returns.
    TFrmOpciones& make()
    {
        dialog = std::make_unique<TFrmOpciones>(&mainWindow);
        return *dialog;
    }

    QTemporaryDir dir;
    QString startFolder;
    QWidget mainWindow;
    // Declared after mainWindow so that it is destroyed before it: a parent widget deletes the
    // children it still has, and the dialog would then be freed twice.
    std::unique_ptr<TFrmOpciones> dialog;
};

} // namespace

TEST_F(OptionsDialog, ControlsTextsPlacesAndDefaults)
{
    TFrmOpciones& d = make();
    EXPECT_EQ(d.objectName(), "FrmOpciones");
    EXPECT_EQ(d.windowTitle(), "Opciones");
    EXPECT_EQ(d.size(), QSize(296, 402));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(d.Panel1->geometry(), QRect(8, 8, 281, 381));

    // One control as it should look. The name is the object name used for the lookup, and the text
    // is compared with whatever the widget's kind calls its text.
    struct Expected {
        const char* name;
        QRect place;   // within the panel; an empty size fixes only the corner
        QString text;
    };
    const Expected controls[] = {
        {"Label1", {8, 8, 0, 0}, "Paleta de colores (para GIFs):"},
        {"ComboPaleta", {8, 24, 108, 21}, "Optimizada"},
        {"Label3", {8, 56, 0, 0}, "Calidad (para JPGs):"},
        {"Label5", {8, 76, 0, 0}, "más compresión.."},
        {"CompresionJPG", {89, 73, 121, 25}, ""},
        {"Label4", {212, 78, 0, 0}, "..más calidad"},
        {"Label2", {8, 105, 0, 0}, "Nombre de los archivos:"},
        {"EditNombres", {8, 122, 187, 21}, "%d-%m-%a %h.%m.%s %n"},
        {"SpeedButton1", {198, 122, 35, 21}, "ver..."},
        {"Label6", {8, 157, 0, 0}, "Carpera para guardar las capturas:"},
        {"carpetaCapturas", {8, 176, 187, 21}, startFolder},
        {"SpeedButton2", {198, 176, 35, 21}, "..."},
        {"Label7", {8, 211, 0, 0}, "Cuadros por segundo (GIF animado):"},
        {"SpinCuadros", {8, 229, 50, 21}, ""},
        {"CheckPuntero", {80, 229, 125, 21}, "Mostrar puntero"},
        {"ComboGrabacion", {209, 229, 64, 21}, "GIF"},
        {"CheckCompacto", {8, 253, 265, 21}, "Compacto (archivos más pequeños)"},
        {"Label8", {8, 287, 0, 0}, "Hot-key para capturar:"},
        {"HotKeyCapturar", {140, 284, 133, 21}, ""},
        {"Label9", {8, 314, 0, 0}, "Hot-key para grabar GIF:"},
        {"HotKeyGrabar", {140, 311, 133, 21}, ""},
        {"BitBtn1", {96, 345, 81, 26}, "Aceptar"},
    };
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.name);
        auto* widget = d.Panel1->findChild<QWidget*>(e.name);
        ASSERT_NE(widget, nullptr);
        // findChild() searches the whole subtree, so this check is what proves the control sits
        // directly in the panel and that its geometry is in panel coordinates.
        EXPECT_EQ(widget->parentWidget(), d.Panel1);
        EXPECT_EQ(widget->geometry().topLeft(), e.place.topLeft());
        // The labels are listed with size 0 x 0, which counts as empty, so for Label1 only the
        // corner (8, 8) is compared; their real size depends on the font. ComboPaleta must be
        // exactly 108 x 21.
        if (!e.place.size().isEmpty()) {
            EXPECT_EQ(widget->size(), e.place.size());
        }
        // Stays null for the slider, the spin box and the key fields, which match none of the
        // casts below. A null QString equals "", the text the table gives them. Check boxes are
        // covered by the QAbstractButton branch.
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            text = edit->text();
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            text = combo->currentText();
        EXPECT_EQ(text, e.text);
    }

    EXPECT_FALSE(d.ComboPaleta->isEditable());
    const QStringList palettes{"Optimizada", "256 colores", "4 grises", "Monocromo"};
    // Stops the test on a wrong count, so the loop below compares exactly the entries that exist.
    ASSERT_EQ(d.ComboPaleta->count(), palettes.size());
    for (int i = 0; i < palettes.size(); ++i)
        EXPECT_EQ(d.ComboPaleta->itemText(i), palettes[i]);
    EXPECT_EQ(d.ComboPaleta->currentIndex(), 0);
    EXPECT_FALSE(d.ComboGrabacion->isEditable());
    const QStringList recordingFormats{"GIF", "WebP"};
    ASSERT_EQ(d.ComboGrabacion->count(), recordingFormats.size());
    for (int i = 0; i < recordingFormats.size(); ++i)
        EXPECT_EQ(d.ComboGrabacion->itemText(i), recordingFormats[i]);

    EXPECT_EQ(d.CompresionJPG->orientation(), Qt::Horizontal);
    EXPECT_EQ(d.CompresionJPG->minimum(), 1);
    EXPECT_EQ(d.CompresionJPG->maximum(), 100);
    EXPECT_EQ(d.CompresionJPG->value(), 80);
    EXPECT_NE(d.CompresionJPG->tickPosition(), QSlider::NoTicks);
    EXPECT_EQ(d.CompresionJPG->tickInterval(), 99);   // marks at the two ends only

    EXPECT_EQ(d.EditNombres->toolTip(),
        "%d = Dia\n%m = Mes\n%a = Año\n%h = Hora\n%m = Minuto\n%s = Segundo\n"
        "%titulo = Título de la ventana activa\n%n = Número de captura\n\n"
        "(Boton derecho para ver formatos predefinidos)");
    EXPECT_EQ(d.SpeedButton1->toolTip(), "Ver como quedaria el nombre del archivo");
    EXPECT_EQ(d.SpeedButton2->toolTip(), "Examinar...");
    EXPECT_TRUE(d.BitBtn1->isDefault());
}

TEST_F(OptionsDialog, PresetMenuReplacesThePattern)
{
    TFrmOpciones& d = make();
    EXPECT_EQ(d.EditNombres->contextMenuPolicy(), Qt::CustomContextMenu);
    // The entries come in menu order, and the two lists below are matched to them by index.
    const QList<QAction*> items = d.PopupMenu1->actions();
    const QStringList texts{"- Formatos predefinidos -", "%d-%m-%a %h.%m.%s (%titulo)", "%d-%m-%a %h.%m.%s %n",
        "%d-%m-%a %n", "%titulo - %n", "%n"};
    const QStringList names{"Formatospredefinidos1", "m1", "m2", "dman1", "m4", "m5"};
    ASSERT_EQ(items.size(), texts.size());
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(items[i]->text(), texts[i]);
        EXPECT_EQ(items[i]->objectName(), names[i]);
        // Entry 0 is the heading: it is disabled and is never triggered here.
        EXPECT_EQ(items[i]->isEnabled(), i != 0);
        if (i != 0) {
            // A different text goes in before each trigger, so a match afterwards can only come
            // from this entry and not from the one before it. The entry's own caption is the
            // pattern it puts in the field.
            d.EditNombres->setText("otro");
            items[i]->trigger();
            EXPECT_EQ(d.EditNombres->text(), texts[i]);
        }
    }

    // A right click on the field opens the menu there.
    d.show();
    // The popup is placed relative to the field on screen, so the window has to be exposed before
    // global coordinates are taken from it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Carries the same point twice, in the field's coordinates and on the screen. With the custom
    // context menu policy Qt turns this event into a signal instead of showing the line edit's own
    // menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), d.EditNombres->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(d.EditNombres, &event);
    lv::test::Settle(30);
    // Kept in a variable because close() changes the answer, and the menu should be gone before
    // the test ends whatever the result.
    const bool opened = d.PopupMenu1->isVisible();
    d.PopupMenu1->close();
    EXPECT_TRUE(opened);
}

// Before the first capture of a run the preview shows number 0.
TEST_F(OptionsDialog, PreviewAtTheStartOfARun)
{
    TFrmOpciones& d = make();
    struct Case {
        QString pattern;
        QString expected;   // empty: checked against today's date below
    };
    // In the third pattern each of <, > and | becomes one space: "a<b>|c" gives a, space, b, two
    // spaces, c. Neighbouring characters are not merged into one space. The last row has no fixed
    // text because it depends on the clock.
    const Case cases[] = {
        {"%titulo - %n", "Título de la ventana - 0"},
        {"%n", "0"},
        {"a<b>|c", "a b  c"},
        {"%d-%m-%a %h.%m.%s %n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        d.EditNombres->setText(c.pattern);
        // A new one for each pattern, so that it has seen just this pass's box; it must exist
        // before the click, which opens the box.
        MessageBoxAnswerer answerer;
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(answerer.seen[0].title, "Vista previa");
        EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Information);
        EXPECT_EQ(answerer.seen[0].owner, &d);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(answerer.seen[0].text, c.expected);
            continue;
        }
        // Every %m is the month, also the one in the time part.
        const QDate today = QDate::currentDate();
        // Groups 1 to 3 are day, month and year, 4 to 6 the time part, and the closing 0 is the
        // capture count. The comparisons with QString::number() demand no leading zeros: on 5
        // March groups 1, 2 and 5 must be "5", "3" and "3". Hour and second are only required to
        // be digits, since the clock moves on between the click and the check.
        const QRegularExpression form(QStringLiteral("^(\\d+)-(\\d+)-(\\d{4}) (\\d+)\\.(\\d+)\\.(\\d+) 0$"));
        const QRegularExpressionMatch m = form.match(answerer.seen[0].text);
        ASSERT_TRUE(m.hasMatch()) << answerer.seen[0].text.toStdString();
        EXPECT_EQ(m.captured(1), QString::number(today.day()));
        EXPECT_EQ(m.captured(2), QString::number(today.month()));
        EXPECT_EQ(m.captured(3), QString::number(today.year()));
        EXPECT_EQ(m.captured(5), QString::number(today.month()));
    }
    // Changed while the dialog already exists: the preview takes the count at the moment of the
    // click, and shows it as it is, 7 and not 8.
    SharedState().CaptureCount = 7;
    d.EditNombres->setText("%n");
    MessageBoxAnswerer answerer;
    d.SpeedButton1Click();
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].text, "7");
}

TEST_F(OptionsDialog, FolderFieldStartsFromTheSettingsFile)
{
    {
        // The braces end only the reference. The dialog itself lives until the next make()
        // replaces it, and the value written to the file in between is seen only by the new one.
        TFrmOpciones& d = make();
        EXPECT_EQ(d.carpetaCapturas->text(), startFolder);   // no file: the current folder
    }
    ASSERT_TRUE(WritePrivateProfileString(kSection, kKey, "/guardado/aqui/", SettingsFilePath()));
    TFrmOpciones& d = make();
    EXPECT_EQ(d.carpetaCapturas->text(), "/guardado/aqui/");
    EXPECT_EQ(SharedState().CapturesFolder, startFolder);   // reading the field changes nothing
}

TEST_F(OptionsDialog, InvalidFolderIsRefused)
{
    TFrmOpciones& d = make();
    // Really created on disk, so the third case is a path that exists but is not a folder, unlike
    // the second, which does not exist at all.
    const QString file = dir.filePath("a.jpg");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString cases[] = {
        QString(),                       // a place with no file-system path
        dir.filePath("no-existe"),
        file,                            // a file, not a folder
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        MessageBoxAnswerer answerer;
        // Called directly, as if the browser had returned this path, because the browser itself
        // would not readily hand back such values.
        d.UseChosenFolder(path);
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(answerer.seen[0].text, "Carpeta no válida");
        EXPECT_EQ(answerer.seen[0].title, "Error");
        EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Warning);
        EXPECT_EQ(answerer.seen[0].owner, &d);
        EXPECT_EQ(SharedState().CapturesFolder, startFolder);
        EXPECT_EQ(d.carpetaCapturas->text(), startFolder);
        // SetUp removed the file, so its absence shows that a refused path leads to no write at
        // all, not even of the old folder.
        EXPECT_FALSE(QFile::exists(SettingsFilePath()));
    }
}

TEST_F(OptionsDialog, ChosenFolderIsUsedAndStoredAtOnce)
{
    TFrmOpciones& d = make();
    // The space in the name shows that the path goes through the file unchanged. It has no slash
    // at the end; the dialog adds one before using, showing and storing it.
    const QString chosen = dir.filePath("nueva carpeta");
    ASSERT_TRUE(QDir().mkdir(chosen));
    MessageBoxAnswerer answerer;
    d.UseChosenFolder(chosen);
    EXPECT_TRUE(answerer.seen.empty());
    EXPECT_EQ(SharedState().CapturesFolder, chosen + "/");
    EXPECT_EQ(d.carpetaCapturas->text(), chosen + "/");
    // The dialog has not been closed or accepted at this point, so the write must have happened
    // inside UseChosenFolder().
    EXPECT_EQ(storedFolder(), chosen + "/");
}

// The whole button through Qt's own folder browser: it opens at home the
// first time and at the folder chosen last time afterwards.
TEST_F(OptionsDialog, BrowseButtonDrivesTheFolderBrowser)
{
    TFrmOpciones& d = make();
    d.show();
    const QString first = dir.filePath("primera");
    const QString second = dir.filePath("segunda");
    ASSERT_TRUE(QDir().mkdir(first));
    ASSERT_TRUE(QDir().mkdir(second));

    struct Step {
        QString choose;        // empty: cancel
        QString opensAt;
        QString folderAfter;
    };
    // The steps build on each other within one dialog. The browser opens at home, then at the
    // first folder; cancelling there keeps it, so the third step opens at the first folder again
    // and chooses the second, where the last step opens. A cancelled step therefore repeats the
    // folderAfter of the step before it.
    const Step steps[] = {
        {first, QDir::homePath(), first + "/"},
        {QString(), first, first + "/"},
        {second, first, second + "/"},
        {QString(), second, second + "/"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.choose.toStdString());
        QString openedAt;
        bool sawBrowser = false;
        // The click below does not return while the browser is open, so the browser has to be
        // operated from inside its event loop. The timer does that, and it is a local so that it
        // cannot outlast its step and the variables the lambda refers to.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The cast gives null while there is no modal widget or it is of another kind; the
            // lambda then returns and tries again at the next tick, 10 ms later.
            auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!browser || !browser->isVisible())
                return;
            // Stopped before the browser is closed, so a further tick cannot operate it a second
            // time.
            poll.stop();
            sawBrowser = true;
            // Read before setDirectory() below moves the browser elsewhere.
            openedAt = browser->directory().absolutePath();
            EXPECT_EQ(browser->fileMode(), QFileDialog::Directory);
            if (s.choose.isEmpty()) {
                browser->reject();
            } else {
                browser->setDirectory(s.choose);
                // accept() is protected in QFileDialog but public in QDialog. It is virtual, so
                // the call through the base still runs the file dialog's version.
                static_cast<QDialog*>(browser)->accept();
            }
        });
        poll.start(10);
        MessageBoxAnswerer answerer;
        QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
        EXPECT_TRUE(sawBrowser);
        EXPECT_TRUE(answerer.seen.empty());
        // Compared as directories and not as strings, so another spelling of the same place does
        // not count as a difference.
        EXPECT_EQ(QDir(openedAt), QDir(s.opensAt));
        EXPECT_EQ(SharedState().CapturesFolder, s.folderAfter);
        EXPECT_EQ(storedFolder(), s.folderAfter);
    }
}

// The folder field only shows the folder: what is typed there is never read.
TEST_F(OptionsDialog, TypingIntoTheFolderFieldChangesNothing)
{
    TFrmOpciones& d = make();
    // Registered before exec(), which blocks until the dialog closes; the typing happens while it
    // is modal.
    lv::test::WhenModal(&d, [&] {
        d.carpetaCapturas->clear();
        QTest::keyClicks(d.carpetaCapturas, dir.path());
        QTest::keyClick(d.carpetaCapturas, Qt::Key_Return);   // Enter closes like "Aceptar"
    });
    d.exec();
    EXPECT_FALSE(d.isVisible());
    // The typed text is still in the field after closing, so the unchanged folder below is not the
    // result of the field having been put back.
    EXPECT_EQ(d.carpetaCapturas->text(), dir.path());
    EXPECT_EQ(SharedState().CapturesFolder, startFolder);
    // Closing with the recording options untouched writes nothing either, otherwise the file would
    // exist by now.
    EXPECT_FALSE(QFile::exists(SettingsFilePath()));
}

// Palette, quality and pattern live in the controls: a new dialog (a new run)
// starts from the defaults, while the chosen folder comes back.
TEST_F(OptionsDialog, OnlyTheFolderOutlivesARun)
{
    const QString chosen = dir.filePath("guardada");
    ASSERT_TRUE(QDir().mkdir(chosen));
    {
        // This dialog stands for the first run. Each control gets a value different from its
        // default, so the second dialog cannot pass by chance.
        TFrmOpciones& d = make();
        d.ComboPaleta->setCurrentIndex(3);
        d.CompresionJPG->setValue(1);
        d.EditNombres->setText("%n");
        d.UseChosenFolder(chosen);
    }
    // UseChosenFolder() also changed the shared folder. Putting the start folder back imitates a
    // fresh start and leaves the file as the only source of the chosen one.
    SharedState().CapturesFolder = startFolder;
    TFrmOpciones& d = make();
    EXPECT_EQ(d.ComboPaleta->currentIndex(), 0);
    EXPECT_EQ(d.CompresionJPG->value(), 80);
    EXPECT_EQ(d.EditNombres->text(), "%d-%m-%a %h.%m.%s %n");
    EXPECT_EQ(d.carpetaCapturas->text(), chosen + "/");
}

// Frames a second and the pointer come from the settings file; anything but
// a whole number in 5..30, or "0"/"1", gives the default (15, shown).
TEST_F(OptionsDialog, RecordingOptionsFromTheSettingsFile)
{
    // One state of the settings file and what the controls must show for it. The last two members
    // have defaults, so rows without them have no format key and expect GIF.
    struct Case {
        const char* fps;     // nullptr: no such key
        const char* pointer; // and the compact mode's key, read the same way
        int expectedFps;
        bool expectedPointer;
        const char* format = nullptr; // "FormatoGrabacion"
        const char* expectedFormat = "GIF";
    };
    // Surrounding blanks are dropped, so " 30 " is 30. Values out of range are not moved to the
    // nearest limit: 4 and 31 both give 15. "12x", "1e1" and a number too large for an integer are
    // not accepted as numbers, and "01" is not "1". The format must be exactly WEBP after
    // trimming; "webp" in small letters gives GIF, as does WEBP followed by a byte that is not
    // valid UTF-8.
    const Case cases[] = {
        {nullptr, nullptr, 15, true},
        {"5", "0", 5, false, "WEBP", "WebP"},
        {" 30 ", "1", 30, true, " WEBP ", "WebP"},
        {"4", "2", 15, true, "webp"},
        {"31", "no", 15, true, "GIF"},
        {"-10", "", 15, true, ""},
        {"12x", "0x", 15, true, "PNG"},
        {"1e1", "01", 15, true, "WEBP\xff"},
        {"99999999999999999999", "1", 15, true},
        {"", "\xff", 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fps ? c.fps : "<none>") + " / " + (c.pointer ? c.pointer : "<none>"));
        // Without this a key from the row before would survive into a row that means it to be
        // absent.
        QFile::remove(SettingsFilePath());
        if (c.fps)
            WritePrivateProfileString(kSection, "GrabacionCuadros", QString::fromUtf8(c.fps), SettingsFilePath());
        if (c.pointer) {
            WritePrivateProfileString(kSection, "GrabacionPuntero", QString::fromUtf8(c.pointer), SettingsFilePath());
            WritePrivateProfileString(kSection, "GrabacionCompacta", QString::fromUtf8(c.pointer), SettingsFilePath());
        }
        if (c.format)
            WritePrivateProfileString(kSection, "FormatoGrabacion", QString::fromUtf8(c.format), SettingsFilePath());
        TFrmOpciones& d = make();
        EXPECT_EQ(d.SpinCuadros->value(), c.expectedFps);
        EXPECT_EQ(d.CheckPuntero->isChecked(), c.expectedPointer);
        // Off unless the file says "1": the exact GIF is the default.
        EXPECT_EQ(d.CheckCompacto->isChecked(), c.pointer && QString::fromUtf8(c.pointer).trimmed() == u"1");
        EXPECT_EQ(d.ComboGrabacion->currentText(), c.expectedFormat);
    }
}

// The recording's controls share two rows: each shows its text whole, inside
// the panel, and none lies over another (a box's click area under the list
// beside it would take the list's clicks).
TEST_F(OptionsDialog, RecordingControlsShowWholeAndApart)
{
    TFrmOpciones& d = make();
    d.show();
    const std::vector<QWidget*> controls{d.SpinCuadros, d.CheckPuntero, d.ComboGrabacion, d.CheckCompacto};
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* c = controls[i];
        SCOPED_TRACE(c->objectName().toStdString());
        // The size hint is the room the widget asks for in the current font, so the result can
        // differ between machines; the message names the font for that reason.
        EXPECT_LE(c->sizeHint().width(), c->width()) << "font " << c->font().toString().toStdString();
        // Both rectangles are in the panel's coordinates, because these controls are its direct
        // children.
        EXPECT_TRUE(d.Panel1->rect().contains(c->geometry()));
        // Starting at i + 1 compares each pair once. By the fixed places, the spin box ends at 8 +
        // 50 = 58, the pointer box runs from 80 to 205 and the list begins at 209; the row ends at
        // 229 + 21 = 250, above the compact box at 253.
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(c->geometry().intersects(controls[j]->geometry())) << controls[j]->objectName().toStdString();
    }
    d.hide();
}

// Changed in the dialog, they are in the file once it closes, and the next
// run's dialog starts from them; the other keys stay as they were.
TEST_F(OptionsDialog, RecordingOptionsAreKeptWhenTheDialogCloses)
{
    // A key these controls do not own. It is checked again at the end to show that saving changes
    // single entries and does not rewrite the file from scratch.
    WritePrivateProfileString(kSection, "HotKey", "Ctrl+F11", SettingsFilePath());
    {
        TFrmOpciones& d = make();
        EXPECT_EQ(d.SpinCuadros->minimum(), 5);
        EXPECT_EQ(d.SpinCuadros->maximum(), 30);
        lv::test::WhenModal(&d, [&] {
            // All four values differ from the defaults of 15, on, off and GIF, so each entry found
            // in the file later must have come from this change.
            d.SpinCuadros->setValue(25);
            d.CheckPuntero->setChecked(false);
            d.CheckCompacto->setChecked(true);
            d.ComboGrabacion->setCurrentIndex(1);
            d.BitBtn1->click();
        });
        d.exec();
    }
    // The fallback is an empty string, so a key that was not written fails here. The boxes are
    // stored as "0" and "1", and the format as "WEBP" although the list shows "WebP".
    EXPECT_EQ(GetPrivateProfileString(kSection, "GrabacionCuadros", "", SettingsFilePath()), "25");
    EXPECT_EQ(GetPrivateProfileString(kSection, "GrabacionPuntero", "", SettingsFilePath()), "0");
    EXPECT_EQ(GetPrivateProfileString(kSection, "GrabacionCompacta", "", SettingsFilePath()), "1");
    EXPECT_EQ(GetPrivateProfileString(kSection, "FormatoGrabacion", "", SettingsFilePath()), "WEBP");
    EXPECT_EQ(GetPrivateProfileString(kSection, "HotKey", "", SettingsFilePath()), "Ctrl+F11");
    TFrmOpciones& d = make();
    EXPECT_EQ(d.SpinCuadros->value(), 25);
    EXPECT_FALSE(d.CheckPuntero->isChecked());
    EXPECT_TRUE(d.CheckCompacto->isChecked());
    EXPECT_EQ(d.ComboGrabacion->currentText(), "WebP");
}

namespace {

// Holds the keys as the main window does, minus the desktop: it takes every
// key but the one it is told the desktop refuses, and counts the hand-overs.
class KeyHolderStandIn : public IHotKeyHolder {
public:
    QKeyCombination captureKey() const override { return capture; }
    QKeyCombination recordKey() const override { return record; }
    // Takes both keys or neither: the refusal is decided before the first assignment, so a refused
    // pair leaves the old keys whole. Refused calls are counted too, which lets a test tell a
    // refusal by the desktop from one the dialog made by itself.
    HotKeysTaken takeKeys(QKeyCombination newCapture, QKeyCombination newRecord) override
    {
        ++handOvers;
        if (newCapture == refused || newRecord == refused)
            return {false, QStringLiteral("Refused by the desktop")};
        capture = newCapture;
        record = newRecord;
        // The note is normally empty and the dialog then closes silently; a text in it is shown to
        // the user even though the keys were taken.
        return {true, note};
    }

    // The keys held at the start. The tests compare against Ctrl+F12 and Ctrl+Shift+F12 literally,
    // so changing them here means changing the expectations as well.
    QKeyCombination capture{Qt::ControlModifier, Qt::Key_F12};
    QKeyCombination record{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12};
    QKeyCombination refused{Qt::ControlModifier, Qt::Key_F10};
    QString note; // what a desktop without global keys has to say
    int handOvers = 0;
};

// Types keys into a key field as the user does, each a press and a release;
// keys typed at once make one sequence of several keys.
void typeKeys(QKeySequenceEdit* field, std::initializer_list<QKeyCombination> keys)
{
    // Emptied first so that the key already shown does not become the first part of the new
    // sequence.
    field->clear();
    for (const QKeyCombination key : keys)
        QTest::keyClick(field, key.key(), key.keyboardModifiers());
}

// Adds a holder to the plain fixture. A dialog from make() alone has none and keeps its key fields
// disabled; one from makeWithHolder() is connected and on screen.
class OptionsDialogKeys : public OptionsDialog {
protected:
    TFrmOpciones& makeWithHolder()
    {
        TFrmOpciones& d = make();
        d.setHotKeyHolder(&holder);
        d.show();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the dialog.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        return d;
    }

    // The dialog works with this object through a pointer, so tests can change it while the dialog
    // is open. It is destroyed before the base fixture's members, which is harmless because
    // TearDown has already deleted the dialog by then.
    KeyHolderStandIn holder;
};

} // namespace

TEST_F(OptionsDialogKeys, FieldsShowTheKeysHeldAndAreNamedForScreenReaders)
{
    {
        // Nobody to hand keys to: nothing to change.
        TFrmOpciones& d = make();
        EXPECT_FALSE(d.HotKeyCapturar->isEnabled());
        EXPECT_FALSE(d.HotKeyGrabar->isEnabled());
    }
    TFrmOpciones& d = makeWithHolder();
    d.activateWindow();
    // A widget has the keyboard focus only in the active window, so without this the focus checks
    // below could wait in vain.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_EQ(d.HotKeyCapturar->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_F12));
    EXPECT_EQ(d.HotKeyGrabar->keySequence(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    const std::pair<QKeySequenceEdit*, QString> fields[] = {
        {d.HotKeyCapturar, "Hot-key para capturar"}, {d.HotKeyGrabar, "Hot-key para grabar GIF"}};
    for (const auto& [field, name] : fields) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(field->isEnabled());
        // What a screen reader is given for the widget that has the focus.
        field->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return field->hasFocus(); }));
        // QKeySequenceEdit passes the focus to a line edit inside it, so the focused widget may be
        // a child of the field. The accessible name is asked of that widget, and a name set on the
        // outer field alone would not be enough there.
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == field || field->isAncestorOf(focused));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(focused);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), name);
    }
    EXPECT_EQ(d.Label8->buddy(), d.HotKeyCapturar);
    EXPECT_EQ(d.Label9->buddy(), d.HotKeyGrabar);
}

// Keys that cannot work are refused with the reason; the dialog stays open
// and the keys held stay as they were.
TEST_F(OptionsDialogKeys, KeysThatCannotWorkAreRefusedWithTheReason)
{
    using K = QKeyCombination;
    const K ctrlF11{Qt::ControlModifier, Qt::Key_F11};
    // An empty key list means the field is left showing the key held; it does not mean an emptied
    // field.
    struct Case {
        const char* what;
        std::initializer_list<K> capture;
        std::initializer_list<K> record;
        QString text;
        int handOvers; // 1 when only the desktop could tell
    };
    // The order of the checks shows in handOvers: rows with 0 are refused by the dialog before the
    // holder is asked, and only Ctrl+F10, valid in itself, reaches it and comes back with its own
    // text. In the row where only the recording is typed, the capture field still holds Ctrl+F12,
    // and that makes the clash.
    const Case cases[] = {
        {"a letter alone", {K(Qt::Key_A)}, {}, "No se puede usar A como hot-key para capturar porque los demás "
            "programas dejarían de recibir esa tecla al escribir: combínala con CTRL, ALT o la tecla Windows.", 0},
        {"a capital letter", {}, {K(Qt::ShiftModifier, Qt::Key_A)}, "No se puede usar SHIFT+A como hot-key para "
            "grabar porque los demás programas dejarían de recibir esa tecla al escribir: combínala con CTRL, ALT o "
            "la tecla Windows.", 0},
        {"delete", {K(Qt::Key_Delete)}, {}, "No se puede usar DEL como hot-key para capturar porque los demás "
            "programas dejarían de recibir esa tecla al escribir: combínala con CTRL, ALT o la tecla Windows.", 0},
        {"two keys in a row", {ctrlF11, K(Qt::Key_F10)}, {}, "No se puede usar CTRL+F11, F10 como hot-key para "
            "capturar porque son varias teclas seguidas: elige una sola combinación, como CTRL+F12.", 0},
        {"one key for both", {ctrlF11}, {ctrlF11}, "No se puede usar CTRL+F11 para capturar y para grabar a la vez: "
            "elige una tecla distinta para cada cosa.", 0},
        {"the capture's key for the recording", {}, {K(Qt::ControlModifier, Qt::Key_F12)}, "No se puede usar "
            "CTRL+F12 para capturar y para grabar a la vez: elige una tecla distinta para cada cosa.", 0},
        {"held by another program", {K(Qt::ControlModifier, Qt::Key_F10)}, {}, "Refused by the desktop", 1},
    };
    TFrmOpciones& d = makeWithHolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        holder.handOvers = 0;
        // The row before ended with reject(), which hid the dialog, so it is opened again here
        // with the keys held.
        d.show();
        if (c.capture.size() != 0)
            typeKeys(d.HotKeyCapturar, c.capture);
        if (c.record.size() != 0)
            typeKeys(d.HotKeyGrabar, c.record);
        MessageBoxAnswerer answerer;
        d.BitBtn1->click();
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(answerer.seen[0].text, c.text);
        EXPECT_EQ(answerer.seen[0].title, "Hot-key no activada");
        EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Warning);
        EXPECT_EQ(answerer.seen[0].owner, &d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(holder.handOvers, c.handOvers);
        // Checked in all rows, including the one that reached the holder: a refusal changes
        // neither key, even when only one of them was at fault.
        EXPECT_EQ(holder.capture, K(Qt::ControlModifier, Qt::Key_F12));
        EXPECT_EQ(holder.record, K(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12));
        // Closes the dialog the refusal left open and discards the typed keys, so the next row
        // does not start from this one's input.
        d.reject();
    }
    // Keys that take nothing from typing may stand alone; so may an empty
    // field not, which is refused like the rest.
    typeKeys(d.HotKeyCapturar, {K(Qt::Key_Print)});
    typeKeys(d.HotKeyGrabar, {K(Qt::ShiftModifier, Qt::Key_F9)});
    // Serves both clicks below: empty after the accepted keys, then exactly one box after the
    // missing one.
    MessageBoxAnswerer answerer;
    d.BitBtn1->click();
    EXPECT_TRUE(answerer.seen.empty());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(holder.capture, K(Qt::Key_Print));
    EXPECT_EQ(holder.record, K(Qt::ShiftModifier, Qt::Key_F9));
    d.show();
    // An empty field is not read as "no change": with the capture key still valid, the dialog
    // names the one that is missing.
    d.HotKeyGrabar->clear();
    d.BitBtn1->click();
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].text, "Falta la hot-key para grabar.");
    EXPECT_TRUE(d.isVisible());
}

// "Aceptar" hands the keys over, once; closing the dialog otherwise forgets
// what was typed, and the next opening shows the keys held.
TEST_F(OptionsDialogKeys, AcceptHandsTheKeysOverAndCancelChangesNothing)
{
    using K = QKeyCombination;
    TFrmOpciones& d = makeWithHolder();
    // Nothing changed: nothing handed over.
    d.BitBtn1->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(holder.handOvers, 0);

    // Typed, then cancelled with the close box (or Esc).
    d.show();
    typeKeys(d.HotKeyCapturar, {K(Qt::AltModifier, Qt::Key_P)});
    typeKeys(d.HotKeyGrabar, {K(Qt::MetaModifier, Qt::Key_G)});
    // The same path Esc takes in a QDialog, without going through the "Aceptar" button.
    d.reject();
    EXPECT_EQ(holder.handOvers, 0);
    EXPECT_EQ(holder.capture, K(Qt::ControlModifier, Qt::Key_F12));
    d.show();
    EXPECT_EQ(d.HotKeyCapturar->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_F12));
    EXPECT_EQ(d.HotKeyGrabar->keySequence(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));

    // Typed and accepted, the two trading places: taken at once.
    typeKeys(d.HotKeyCapturar, {K(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12)});
    typeKeys(d.HotKeyGrabar, {K(Qt::ControlModifier, Qt::Key_F12)});
    MessageBoxAnswerer answerer;
    d.BitBtn1->click();
    EXPECT_TRUE(answerer.seen.empty());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(holder.handOvers, 1);
    EXPECT_EQ(holder.capture, K(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12));
    EXPECT_EQ(holder.record, K(Qt::ControlModifier, Qt::Key_F12));

    // A desktop without global keys keeps them and says so; the dialog closes.
    holder.note = QStringLiteral("Kept for the desktop's own keys");
    d.show();
    // Only the capture key is typed. The recording keeps Ctrl+F12 from the swap above, so the two
    // still differ and the pair passes the dialog's own checks.
    typeKeys(d.HotKeyCapturar, {K(Qt::ControlModifier, Qt::Key_F11)});
    d.BitBtn1->click();
    // The answerer dates from the swap, where it saw nothing, so the one box counted here is the
    // holder's note. It is shown as information and not as a warning, since the keys were
    // accepted.
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].text, holder.note);
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Information);
    EXPECT_EQ(answerer.seen[0].title, "Lentevisor");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(holder.capture, K(Qt::ControlModifier, Qt::Key_F11));
}
