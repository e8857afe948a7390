#include "dialogs/HotKeyHolder.h"

#include "desktop/DesktopKeyBinding.h"

#include <QStringList>

namespace lv {

namespace {

// "CTRL+F11" for one key, "CTRL+F11, F10" for keys pressed one after another.
QString nameOf(const QKeySequence& sequence)
{
    QStringList names;
    for (int i = 0; i < sequence.count(); ++i)
        names << KeyDisplayName(sequence[i]);
    return names.join(QStringLiteral(", "));
}

// Keys that stand alone for nothing a person types or edits text with: a
// global grab of them alone takes nothing from the other programs' typing.
bool standsAlone(Qt::Key key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return true;
    return key == Qt::Key_Print || key == Qt::Key_Pause || key == Qt::Key_ScrollLock;
}

QString refusalOfOne(const QKeySequence& sequence, const QString& purpose)
{
    if (sequence.isEmpty())
        return QStringLiteral("Falta la hot-key para %1.").arg(purpose);
    if (sequence.count() > 1)
        return QStringLiteral("No se puede usar %1 como hot-key para %2 porque son varias teclas seguidas: elige una "
                              "sola combinación, como CTRL+F12.")
            .arg(nameOf(sequence), purpose);
    const QKeyCombination key = sequence[0];
    const Qt::KeyboardModifiers holding = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!(key.keyboardModifiers() & holding) && !standsAlone(key.key()))
        return QStringLiteral("No se puede usar %1 como hot-key para %2 porque los demás programas dejarían de "
                              "recibir esa tecla al escribir: combínala con CTRL, ALT o la tecla Windows.")
            .arg(nameOf(sequence), purpose);
    return {};
}

} // namespace

QString HotKeyRefusal(const QKeySequence& capture, const QKeySequence& record)
{
    QString refusal = refusalOfOne(capture, QStringLiteral("capturar"));
    if (refusal.isEmpty())
        refusal = refusalOfOne(record, QStringLiteral("grabar"));
    if (refusal.isEmpty() && capture == record)
        refusal = QStringLiteral("No se puede usar %1 para capturar y para grabar a la vez: elige una tecla distinta "
                                 "para cada cosa.")
                      .arg(nameOf(capture));
    return refusal;
}

} // namespace lv
