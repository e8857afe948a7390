// Texts the window and its size dialog must show whole: the caption's size
// note at small viewfinder sizes, and the size dialog's labels.
#include "app/AppWindows.h"
#include "app/WindowFrame.h"
#include "support/app/MainWindowTest.h"
#include "support/qt/Wait.h"
#include "support/qt/XTools.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace lv {
namespace {

using test::Settle;
using test::WaitUntil;
using test::Xprop;

// Every width is measured from the font in use, so the expected strings hold on machines with
// different fonts. Fixed cases cover the boundaries first, then a sweep covers the widths between
// the note alone and the full title.
TEST(ElideCaption, KeepsTheSizeNoteAndShortensTheTextBeforeIt)
{
    QFont font;
    font.setBold(true);
    const QFontMetrics metrics(font);
    const QString name = QStringLiteral("Lentevisor - por Quirovan");
    const QString note = QStringLiteral("(160px por 120px)");
    const QString title = name + QLatin1Char(' ') + note;
    const int noteWidth = metrics.horizontalAdvance(note);
    // The joining space counts with the name, so noteWidth + nameWidth comes to about the full
    // title, and the sweep below stops short of the width where nothing needs cutting.
    const int nameWidth = metrics.horizontalAdvance(name + QLatin1Char(' '));

    struct Case {
        const char* what;
        QString title;
        int width;
        QString shown;   // empty: only the checks below
    };
    // At exactly noteWidth only the note remains, and 10 px less cuts the note itself. The last
    // title has parentheses but does not end with them, so it is shortened at the right like a
    // title without a note.
    const Case cases[] = {
        {"room for all", title, metrics.horizontalAdvance(title), title},
        {"no note: cut at the right", name, metrics.horizontalAdvance(name) - 5,
            metrics.elidedText(name, Qt::ElideRight, metrics.horizontalAdvance(name) - 5)},
        {"note only", title, noteWidth, note},
        {"note cut at its right", title, noteWidth - 10, metrics.elidedText(note, Qt::ElideRight, noteWidth - 10)},
        {"nothing", title, 0, QString()},
        {"a word in parentheses inside the text stays text", QStringLiteral("Capturando (1) ahora..."), 40,
            metrics.elidedText(QStringLiteral("Capturando (1) ahora..."), Qt::ElideRight, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ElideCaption(c.title, metrics, c.width).toStdString(), c.shown.toStdString());
    }
    // Between the two: the name is shortened, the note stays whole.
    for (int width = noteWidth + 1; width < noteWidth + nameWidth; width += 7) {
        SCOPED_TRACE(width);
        const QString shown = ElideCaption(title, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(shown), width);
        if (shown == note)
            continue; // not even the ellipsis fits beside it
        // This has to stop the test on failure, because the next line cuts off the note and its
        // space by length alone.
        ASSERT_TRUE(shown.endsWith(QLatin1Char(' ') + note)) << shown.toStdString();
        // What remains is a piece of the name plus the ellipsis, such as "Lentev…"; without its
        // last character it must be a prefix of the name.
        const QString head = shown.chopped(note.size() + 1);
        ASSERT_TRUE(head.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(name.startsWith(head.chopped(1))) << shown.toStdString();
    }
}

class TextsFitTest : public test::MainWindowTest {
protected:
    void SetUp() override { showMainWindow(QPoint(200, 150)); }
};

TEST_F(TextsFitTest, CaptionKeepsTheHoleSizeAtSmallSizes)
{
    struct Case {
        QAction* preset;
        const char* note;
        bool roomForTheName; // for the start of it at least
    };
    // At 160 px only the note is required; false does not demand that the name be absent.
    const Case cases[] = {
        {w->N320x2401, "(320px por 240px)", true},
        {w->N160x1201, "(160px por 120px)", false},
    };
    const TWindowFrame& frame = w->windowFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        c.preset->trigger();
        const QString full = QStringLiteral("Lentevisor - por Quirovan ") + QLatin1String(c.note);
        const QString drawn = frame.captionText();
        EXPECT_TRUE(drawn.endsWith(QLatin1String(c.note))) << drawn.toStdString();
        if (c.roomForTheName) {
            EXPECT_TRUE(drawn.startsWith(QStringLiteral("Lentevisor"))) << drawn.toStdString();
        }
        // Measured with the frame's own font and text area after the preset has resized the
        // window, so the limit is the one for the current width.
        EXPECT_LE(QFontMetrics(frame.captionFont()).horizontalAdvance(drawn), frame.captionTextRect().width());
        // The window's own title, which the window system shows, stays whole.
        EXPECT_EQ(w->windowTitle(), full);
        // The property is read back from the X server, which may lag behind windowTitle(), hence
        // the polling.
        EXPECT_TRUE(WaitUntil([&] { return Xprop(w->winId(), "WM_NAME").contains(full); }))
            << Xprop(w->winId(), "WM_NAME").toStdString();
    }
}

TEST_F(TextsFitTest, SizeDialogShowsItsLabelsWhole)
{
    TFormTam* dialog = windows->FormTam;
    dialog->show();
    Settle();
    QStringList texts;
    // The search is recursive, so a label may sit inside a nested container rather than directly
    // in the dialog.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        texts << label->text();
        const QSize hint = label->sizeHint();
        EXPECT_LE(hint.width(), label->width()) << "font " << label->font().toString().toStdString();
        EXPECT_LE(hint.height(), label->height());
        // A label big enough for its text can still be clipped by its container. geometry() is in
        // the parent's coordinates, so it compares directly with the parent's rect().
        EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry())) << label->x() << "," << label->y();
    }
    // Without this, the loop would pass even if the dialog had no labels at all.
    EXPECT_TRUE(texts.contains(QStringLiteral("Ingresa el tamaño en pixels:"))) << texts.join('|').toStdString();
    dialog->hide();
}

} // namespace
} // namespace lv
