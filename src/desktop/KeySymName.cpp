/*
 * Turns a Qt key combination into text for a desktop's settings or for the user.
 * KeyInDesktopSyntax() puts the caller's modifier spellings before the result of KeySymName(),
 * while KeyDisplayName() leaves the wording to Qt.
 */
#include "desktop/DesktopKeyBinding.h"

#include <QKeySequence>

#include <array>
#include <utility>

namespace lv {

QString KeySymName(Qt::Key key)
{
    // Qt numbers these keys in sequence, so Key_F12 is Key_F1 + 11 and gives "F12".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    // Qt's letter codes are the capitals; keysyms tell "a" from "A", so the unshifted letter is
    // given.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    static constexpr std::array<std::pair<Qt::Key, const char*>, 17> kNamed{{
        {Qt::Key_Print, "Print"},
        {Qt::Key_Pause, "Pause"},
        {Qt::Key_ScrollLock, "Scroll_Lock"},
        {Qt::Key_Insert, "Insert"},
        {Qt::Key_Delete, "Delete"},
        {Qt::Key_Home, "Home"},
        {Qt::Key_End, "End"},
        {Qt::Key_PageUp, "Prior"},
        {Qt::Key_PageDown, "Next"},
        {Qt::Key_Left, "Left"},
        {Qt::Key_Right, "Right"},
        {Qt::Key_Up, "Up"},
        {Qt::Key_Down, "Down"},
        {Qt::Key_Space, "space"},
        {Qt::Key_Tab, "Tab"},
        {Qt::Key_Return, "Return"},
        {Qt::Key_Escape, "Escape"},
    }};
    for (const auto& [named, name] : kNamed)
        if (named == key)
            return QString::fromLatin1(name);
    return {};
}

QString KeyInDesktopSyntax(QKeyCombination key, const ModifierNames& names)
{
    const QString name = KeySymName(key.key());
    // Without this a nameless key would yield a bare prefix such as "<Control>".
    if (name.isEmpty())
        return {};
    const std::array<std::pair<Qt::KeyboardModifier, const char*>, 4> modifiers{{
        {Qt::ControlModifier, names.control},
        {Qt::ShiftModifier, names.shift},
        {Qt::AltModifier, names.alt},
        {Qt::MetaModifier, names.meta},
    }};
    QString text;
    // The array's order decides the output, so Ctrl+Shift+F11 with "CTRL+" and "SHIFT+" becomes
    // "CTRL+SHIFT+F11".
    for (const auto& [modifier, written] : modifiers)
        if (key.keyboardModifiers().testFlag(modifier))
            text += QLatin1String(written);
    return text + name;
}

QString KeyDisplayName(QKeyCombination key)
{
    // PortableText keeps the wording independent of the interface language.
    return QKeySequence(key).toString(QKeySequence::PortableText).toUpper();
}

} // namespace lv
