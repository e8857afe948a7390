/*
 * Builds the fixed-size about dialog and answers its two mouse actions. The constructor splits the
 * maintainer text into a caption and an address; the address is kept in contactAddress_, and the
 * caption becomes a mail link only when there is one. A double click on the picture covers the
 * primary screen with a pattern for a moment, by way of TScreenCover and a local event loop, and
 * then shows a message box.
 */
#include "dialogs/FormAcerca.h"

#include "dialogs/ClickLabel.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogPictures.h"
#include "dialogs/MailContact.h"
#include "dialogs/ScreenPattern.h"
#include "platform/Version.h"
#include "platform/qt/Shell.h"

#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace lv {

namespace {

const QString kNotice = QStringLiteral(
    "Lentevisor es un programa gratuito.\n"
    "Puede copiarlo y repartirlo\n"
    "libremente, sin cambiarlo.\n"
    "Se entrega tal cual, sin\n"
    "garantía de ningún tipo.\n"
    "El autor no responde por daños\n"
    "ni por datos perdidos a causa\n"
    "de su uso.\n"
    "Capture con el botón Capturar!\n"
    "o con las teclas Ctrl+F12.\n"
    "El formato y la carpeta se\n"
    "eligen en el menú y en Opciones.\n"
    "Ideas y errores: por mail.\n"
    "¡Gracias por usarlo!");

// A borderless window over the whole screen showing one picture. When it goes
// away, the X server has every window it covered repaint itself.
class TScreenCover : public QWidget {
public:
    // Bypassing the window manager leaves nobody to add a frame or move the window, so it keeps
    // the geometry it is given.
    explicit TScreenCover(const QImage& image)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                  | Qt::WindowStaysOnTopHint)
        , image_(image)
    {
        setObjectName(QStringLiteral("ScreenCover"));
        // Qt then erases nothing before a paint, so the image has to fill the whole widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), image_);
    }

private:
    QImage image_;
};

} // namespace

TFormAcerca::TFormAcerca(QWidget* parent) : TFormAcerca(BuildMaintainer(), parent) {}

TFormAcerca::TFormAcerca(const QString& maintainer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FormAcerca"));
    setWindowTitle(QStringLiteral("Acerca de Lentevisor ") + QLatin1String(kVersion));
    setFont(DialogFont());
    // The children are placed at fixed pixels, so the size must not change. The panel and the
    // button both end at x = 305 (8 + 297 and 168 + 137).
    setFixedSize(314, 215);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setGeometry(8, 8, 297, 169);

    Label1 = new QLabel(QStringLiteral("Desarrollado en Argentina por:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // A copy of the dialog's font, so setFont() above has to come first; the button uses it again
    // below.
    QFont bold = font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->move(96, 16);
    // Sized after the font is set, since the text's extent depends on it.
    Label1->adjustSize();

    Label2 = new QLabel(QStringLiteral("Quirovan"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(HeadingFont(19, true));
    QPalette navy = Label2->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Label2->setPalette(navy);
    Label2->move(112, 32);
    Label2->adjustSize();

    const TMailContact contact = MailContactFrom(maintainer);
    contactAddress_ = contact.address;
    Label3 = new TClickLabel(contact.text, Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    // Without an address the caption stays plain text, with no link look and no click handler.
    if (!contactAddress_.isEmpty()) {
        QFont underlined = font();
        underlined.setUnderline(true);
        Label3->setFont(underlined);
        QPalette blue = Label3->palette();
        blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
        Label3->setPalette(blue);
        Label3->setCursor(Qt::PointingHandCursor);
        Label3->setToolTip(QStringLiteral("Enviar un mail..."));
        connect(Label3, &TClickLabel::clicked, this, &TFormAcerca::Label3Click);
    }
    Label3->move(128, 64);
    Label3->adjustSize();

    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    Panel2->setGeometry(16, 16, 70, 70);

    Image1 = new TClickLabel(QString(), Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    // A margin of 3 px on each side centres the 64 px picture in the 70 px panel.
    Image1->setGeometry(3, 3, 64, 64);
    Image1->setPixmap(LentevisorPicture(64));
    connect(Image1, &TClickLabel::doubleClicked, this, &TFormAcerca::Image1DblClick);

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(16, 96, 265, 57);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(kNotice);
    QPalette face = Memo1->palette();
    // Gives the text area the window's colour, so it looks like part of the panel and not like an
    // input field.
    face.setColor(QPalette::Base, face.color(QPalette::Window));
    Memo1->setPalette(face);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Cerrar ventana"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFont(bold);
    BitBtn1->setGeometry(168, 184, 137, 25);
    // Enter presses this button.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormAcerca::Label3Click()
{
    if (contactAddress_.isEmpty())
        return;
    ShellOpen(QStringLiteral("mailto:") + contactAddress_ + QStringLiteral("?subject=Lentevisor"));
}

void TFormAcerca::Image1DblClick()
{
    // Without a primary screen the pattern is skipped, but the message box still appears.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        // The screen's geometry is in logical units: 1920 x 1080 at a ratio of 1.5 needs 2880 x
        // 1620 pixels. Rounding keeps a product just below a whole number from losing a pixel.
        const QSize pixels(static_cast<int>(std::lround(area.width() * ratio)),
            static_cast<int>(std::lround(area.height() * ratio)));
        QImage pattern = ScreenPattern(pixels);
        // Makes the image span the logical size again; without it, it would be drawn 1.5 times too
        // large in that example.
        pattern.setDevicePixelRatio(ratio);

        TScreenCover cover(pattern);
        cover.setGeometry(area);
        cover.show();
        cover.raise();
        // Let the pattern be painted and seen; the user's input waits meanwhile.
        QEventLoop hold;
        // Armed before exec(), because this timer is what ends the loop. Blocking the thread
        // instead would also hold back the cover's paint events.
        QTimer::singleShot(HiddenEffectHoldMs, &hold, &QEventLoop::quit);
        hold.exec(QEventLoop::ExcludeUserInputEvents);
        // The cover has to be gone before the message box opens, as it stays on top and would hide
        // it.
        cover.hide();
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Easter Egg"),
        QStringLiteral("¡¡¡ Felicitaciones !!! Descubriste un código oculto !!!"), QMessageBox::Ok, this);
    box.exec();
}

} // namespace lv
