/*
 * Builds a small fixed-size dialog with two number fields and one button, and hands the entered
 * size on through a signal. The constructor places every control by hand; the button's slot reads
 * both fields, emits the size if it is usable and closes the dialog. Nothing is resized here: that
 * is left to whoever is connected to sizeChosen.
 */
#include "app/FormTam.h"

#include "dialogs/DialogLook.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <limits>

namespace lv {

namespace {

// A text that is no integer counts as 0.
int valueOf(const QSpinBox* spin)
{
    bool ok = false;
    const int v = spin->cleanText().toInt(&ok);
    return ok ? v : 0;
}

QSpinBox* makeSpin(QWidget* parent, const char* name, const QRect& place)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // A QSpinBox starts with a range of 0 to 99, which would cut an entry of 320 short. The main
    // window lowers the maximum to the screen's size once the dialog is linked to it.
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spin->setValue(0);
    spin->setGeometry(place);
    return spin;
}

} // namespace

TFormTam::TFormTam(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FormTam"));
    setWindowTitle(QStringLiteral("Tamaño"));
    // The face font of the other dialogs: the fixed layout below is made for it.
    setFont(DialogFont());
    // The children's places add up to this width: 6 + 158 + 6 for the panel, 47 + 76 + 47 for the
    // button.
    setFixedSize(170, 137);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(6, 6, 158, 90);

    auto* prompt = new QLabel(QStringLiteral("Ingresa el tamaño en pixels:"), panel);
    prompt->setGeometry(8, 6, 146, 16);
    auto* anchoLabel = new QLabel(QStringLiteral("Ancho:"), panel);
    anchoLabel->setGeometry(14, 32, 40, 22);
    SpinAncho = makeSpin(panel, "SpinAncho", QRect(58, 31, 88, 24));
    auto* altoLabel = new QLabel(QStringLiteral("Alto:"), panel);
    altoLabel->setGeometry(14, 60, 40, 22);
    SpinAlto = makeSpin(panel, "SpinAlto", QRect(58, 59, 88, 24));
    anchoLabel->setBuddy(SpinAncho);
    altoLabel->setBuddy(SpinAlto);

    BitBtn1 = new QPushButton(QStringLiteral("Aceptar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(47, 104, 76, 26);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormTam::BitBtn1Click);
}

void TFormTam::BitBtn1Click()
{
    const int w = valueOf(SpinAncho);
    const int h = valueOf(SpinAlto);
    // The signal goes out before the dialog closes, so a directly connected slot has run by the
    // time accept() hides it.
    if (w > 0 && h > 0)
        emit sizeChosen(w, h);
    accept();
}

} // namespace lv
