/*
 * Checks the about box, the pixel pattern behind its hidden effect and the parsing of the
 * maintainer text into a contact. Pattern and parser are first tested alone with tables of inputs.
 * The dialog tests then click real widgets and look at what reached the opener script or the
 * screen. The screen test compares against the local colour formula, which the pattern table also
 * checks, so a change to the pattern has to be made in both places.
 */
#include "dialogs/FormAcerca.h"

#include "UrlRecorder.h"
#include "dialogs/ClickLabel.h"
#include "dialogs/MailContact.h"
#include "dialogs/ScreenPattern.h"
#include "platform/Version.h"
#include "support/qt/Wait.h"
#include "support/widgets/Backdrop.h"
#include "support/widgets/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>

#include <cstdint>

using namespace lv;
using lv::test::MessageBoxAnswerer;

namespace {

const QString kMaintainer = QStringLiteral("Ana Pérez <ana.perez@correo.com.ar>");
const QString kMaintainerAddress = QStringLiteral("ana.perez@correo.com.ar");

// The colour the pattern gives pixel (x, y), worked out in 64 bits and
// reduced modulo 2^32 by hand.
QRgb expectedPatternColour(int x, int y)
{
    // Widening before multiplying matters: 70000 * 70000 is already past the range of int. That
    // product, 4900000000, less 2^32 is 605032704, or 0x24101100, which gives red 0x00, green 0x11
    // and blue 0x10; the top byte 0x24 is dropped.
    const std::uint64_t v = (static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(x)
                                * static_cast<std::uint64_t>(y)) % (std::uint64_t{1} << 32);
    return qRgb(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

} // namespace

TEST(ScreenPattern, ColourOfEachPixel)
{
    struct Case {
        int x, y;
        QRgb colour;
    };
    const Case cases[] = {
        {0, 0, qRgb(0, 0, 0)},
        {0, 900, qRgb(0, 0, 0)},          // the left column is black
        {1200, 0, qRgb(0, 0, 0)},         // and so is the top row
        {3, 5, qRgb(45, 0, 0)},           // 45: red only
        {16, 1, qRgb(0, 1, 0)},           // 256: green
        {256, 1, qRgb(0, 0, 1)},          // 65536: blue
        {4096, 1, qRgb(0, 0, 0)},         // 2^24: only the unused top byte
        {1000, 1000, qRgb(0x00, 0xCA, 0x9A)},   // 10^9 = 0x3B9ACA00
        {70000, 1, qRgb(0x00, 0x11, 0x10)},     // 4.9e9 wraps to 0x24101100
        {65536, 3, qRgb(0, 0, 0)},              // 3 * 2^32 wraps to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The image is just large enough to hold the pixel, which is therefore its bottom right
        // corner: for (3, 5) it is 4 by 6.
        const QImage strip = ScreenPattern(QSize(c.x + 1, c.y + 1));
        ASSERT_FALSE(strip.isNull());
        EXPECT_EQ(strip.format(), QImage::Format_RGB32);
        EXPECT_EQ(strip.pixel(c.x, c.y), c.colour);
        // The helper is held to the same table, because the screen test below trusts it for every
        // pixel.
        EXPECT_EQ(expectedPatternColour(c.x, c.y), c.colour);
    }
    // No area in either direction gives a null image rather than an empty one.
    EXPECT_TRUE(ScreenPattern(QSize(0, 10)).isNull());
    EXPECT_TRUE(ScreenPattern(QSize(10, 0)).isNull());
}

TEST(AboutBox, ControlsTextsAndPlaces)
{
    TFormAcerca d(kMaintainer, nullptr);
    EXPECT_EQ(d.objectName(), "FormAcerca");
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Acerca de Lentevisor ") + QLatin1String(kVersion));
    EXPECT_EQ(d.size(), QSize(314, 215));
    EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);

    struct Expected {
        const char* name;
        QWidget* parent;
        QRect place;   // an empty size fixes only the corner
        QString text;
    };
    const Expected controls[] = {
        {"Panel1", &d, {8, 8, 297, 169}, ""},
        {"Label1", d.Panel1, {96, 16, 0, 0}, "Desarrollado en Argentina por:"},
        {"Label2", d.Panel1, {112, 32, 0, 0}, "Quirovan"},
        {"Label3", d.Panel1, {128, 64, 0, 0}, kMaintainerAddress},
        {"Panel2", d.Panel1, {16, 16, 70, 70}, ""},
        {"Image1", d.Panel2, {3, 3, 64, 64}, ""},
        {"Memo1", d.Panel1, {16, 96, 265, 57}, ""},
        {"BitBtn1", &d, {168, 184, 137, 25}, "Cerrar ventana"},
    };
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.name);
        auto* widget = d.findChild<QWidget*>(e.name);
        // Ends the test here if the name is not found, since the checks below dereference the
        // pointer.
        ASSERT_NE(widget, nullptr);
        // Places are relative to the parent, so the parent has to match for them to mean anything:
        // Label1 at (96, 16) in Panel1 at (8, 8) lies at (104, 24) in the dialog.
        EXPECT_EQ(widget->parentWidget(), e.parent);
        EXPECT_EQ(widget->geometry().topLeft(), e.place.topLeft());
        if (!e.place.size().isEmpty()) {
            EXPECT_EQ(widget->size(), e.place.size());
        }
        // An empty expected text means "not checked" for a label, which lets Image1 pass through
        // here; for a push button the text is compared in any case.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !e.text.isEmpty()) {
            EXPECT_EQ(label->text(), e.text);
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), e.text);
        }
    }
    EXPECT_TRUE(d.Label1->font().bold());
    EXPECT_TRUE(d.Label2->font().bold());
    EXPECT_EQ(d.Label2->font().pixelSize(), 19);
    EXPECT_EQ(d.Label2->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_TRUE(d.Label3->font().underline());
    EXPECT_EQ(d.Label3->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(d.Label3->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(d.Label3->toolTip(), "Enviar un mail...");
    EXPECT_FALSE(d.Image1->pixmap().isNull());
    EXPECT_TRUE(d.BitBtn1->font().bold());

    EXPECT_TRUE(d.Memo1->isReadOnly());
    EXPECT_EQ(d.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(d.Memo1->document()->blockCount(), 14);
    // The read-only text blends into the dialog: its background is the window colour, not that of
    // an input field.
    EXPECT_EQ(d.Memo1->palette().color(QPalette::Base), d.palette().color(QPalette::Window));
}

TEST(MailContact, FromTheMaintainerText)
{
    struct Case {
        const char* maintainer;
        const char* text;
        const char* address;
    };
    // An accepted address becomes the shown text as well, trimmed of blanks. If the bracketed part
    // is refused, the text falls back to the name before it; without brackets the whole trimmed
    // text is shown. The address with a query is refused outright, not cut at the question mark.
    const Case cases[] = {
        {"Ana Pérez <ana.perez@correo.com.ar>", "ana.perez@correo.com.ar", "ana.perez@correo.com.ar"},
        {"  Ana Pérez  < ana@correo.ar >  ", "ana@correo.ar", "ana@correo.ar"},
        {"ana@correo.ar", "ana@correo.ar", "ana@correo.ar"},
        {"<ana@correo.ar>", "ana@correo.ar", "ana@correo.ar"},
        {"Los desarrolladores de Lentevisor", "Los desarrolladores de Lentevisor", ""},
        {"Ana <>", "Ana", ""},
        {"Ana <ana en correo.ar>", "Ana", ""},
        {"Ana <ana@correo.ar?cc=otro@correo.ar>", "Ana", ""},
        {"ana@", "ana@", ""},
        {"", "", ""},
        {"   ", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maintainer);
        const TMailContact contact = MailContactFrom(QString::fromUtf8(c.maintainer));
        EXPECT_EQ(contact.text.toStdString(), c.text);
        EXPECT_EQ(contact.address.toStdString(), c.address);
    }
}

TEST(AboutBox, ContactLinkOpensAMailToTheMaintainersAddress)
{
    // Declared before the dialog, so that its xdg-open is first on the PATH by the time anything
    // is clicked.
    lv::test::UrlRecorder desktop;
    TFormAcerca d(kMaintainer, nullptr);
    d.show();
    QTest::mouseClick(d.Label3, Qt::LeftButton);
    // The log is read straight after the click, without waiting, so the opener must have finished
    // when the click returns. The assertion also guards the index below.
    ASSERT_EQ(desktop.urls().size(), 1u);
    EXPECT_EQ(desktop.urls()[0].toString(), "mailto:" + kMaintainerAddress + "?subject=Lentevisor");
}

// Without an address the contact is plain text: not dressed as a link, and
// a click on it sends nothing anywhere.
TEST(AboutBox, ContactWithoutAnAddressIsPlainText)
{
    // One text that holds no address and one null string: both are shown unchanged.
    for (const QString& maintainer : {QStringLiteral("Los desarrolladores de Lentevisor"), QString()}) {
        SCOPED_TRACE(maintainer.toStdString());
        lv::test::UrlRecorder desktop;
        TFormAcerca d(maintainer, nullptr);
        d.show();
        EXPECT_EQ(d.Label3->text(), maintainer);
        EXPECT_FALSE(d.Label3->font().underline());
        EXPECT_EQ(d.Label3->palette().color(QPalette::WindowText), d.palette().color(QPalette::WindowText));
        // cursor() would report an inherited shape, so the attribute is what tells whether the
        // label was given a cursor of its own.
        EXPECT_FALSE(d.Label3->testAttribute(Qt::WA_SetCursor));
        EXPECT_TRUE(d.Label3->toolTip().isEmpty());
        QTest::mouseClick(d.Label3, Qt::LeftButton);
        // Calling the slot directly shows that the handler itself does nothing without an address,
        // whether or not the click reaches it.
        d.Label3Click();
        EXPECT_TRUE(desktop.urls().empty());
    }
}

// The contact comes from the build; a build configured without a maintainer,
// as the default one is, has none.
TEST(AboutBox, ContactIsTheBuildsMaintainer)
{
    lv::test::UrlRecorder desktop;
    TFormAcerca d;
    d.show();
    // The expectation is derived from the build's own value, so the test holds with or without a
    // configured maintainer.
    const TMailContact contact = MailContactFrom(BuildMaintainer());
    EXPECT_EQ(d.Label3->text(), contact.text);
    QTest::mouseClick(d.Label3, Qt::LeftButton);
    EXPECT_EQ(desktop.urls().size(), contact.address.isEmpty() ? 0u : 1u);
#if !LV_BUILD_NAMES_MAINTAINER
    EXPECT_EQ(BuildMaintainer().toStdString(), "");
    EXPECT_TRUE(desktop.urls().empty());
#endif
}

// The pattern covers the whole screen while it lasts; afterwards every window
// shows its own pixels again, then the message comes.
TEST(AboutBox, HiddenEffectPaintsThePatternOverTheScreenThenWipesIt)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    if (screen->depth() < 24)
        GTEST_SKIP() << "the pattern's colours are exact on a true-colour screen only";

    const QColor beneathColour(10, 200, 30);
    lv::test::Backdrop beneath(beneathColour, lv::test::Backdrop::Manager::Managed);
    // Covers x 600 to 799 and y 500 to 599; the two pixels sampled at the end are its middle and
    // its last corner.
    beneath.setGeometry(600, 500, 200, 100);
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));

    TFormAcerca d;
    // The grab is due 500 ms after it is scheduled, which leaves about 300 ms of the hold to
    // spare.
    d.HiddenEffectHoldMs = 800;
    d.move(100, 100);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    lv::test::Settle(100);

    QImage during;
    // Scheduled before the double click, because that call does not return until the effect has
    // ended and the message is answered. The timer fires from the event loop that runs meanwhile.
    QTimer::singleShot(500, [&] { during = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); });
    MessageBoxAnswerer answerer;
    QTest::mouseDClick(d.Image1, Qt::LeftButton);

    ASSERT_FALSE(during.isNull());
    // The loop below uses image positions as screen coordinates, so the grab must have exactly one
    // pixel for each.
    ASSERT_EQ(during.size(), screen->geometry().size());
    // Mismatches are counted and reported once; a check per pixel could print millions of
    // failures.
    long wrong = 0;
    for (int y = 0; y < during.height(); ++y)
        for (int x = 0; x < during.width(); ++x)
            wrong += during.pixel(x, y) != expectedPatternColour(x, y);
    EXPECT_EQ(wrong, 0);

    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].text, "¡¡¡ Felicitaciones !!! Descubriste un código oculto !!!");
    EXPECT_EQ(answerer.seen[0].title, "Easter Egg");
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(answerer.seen[0].owner, &d);

    // Gives the uncovered windows time to repaint before the screen is read again.
    lv::test::Settle(300);
    const QImage after = screen->grabWindow(0).toImage();
    EXPECT_EQ(QColor(after.pixel(700, 550)), beneathColour);
    EXPECT_EQ(QColor(after.pixel(799, 599)), beneathColour);
    // A point just inside the button's left edge and half way down its 25 pixels. Its exact colour
    // depends on the style, so it only has to differ from the pattern.
    const QPoint inDialog = d.BitBtn1->mapToGlobal(QPoint(2, 12));
    EXPECT_NE(after.pixel(inDialog), expectedPatternColour(inDialog.x(), inDialog.y()));
}
