/*
 * Splits a maintainer text into what is shown and where its link goes, giving an address only when
 * it passes isMailAddress().
 */
#include "dialogs/MailContact.h"

#include "dialogs/BuildMaintainer.h"

#include <QRegularExpression>

namespace lv {

namespace {

// One "@" with something on both sides, and nothing that would break a mailto link.
bool isMailAddress(const QString& text)
{
    static const QRegularExpression address(QStringLiteral("^[^@\\s<>?&]+@[^@\\s<>?&]+$"));
    return address.match(text).hasMatch();
}

} // namespace

TMailContact MailContactFrom(const QString& maintainer)
{
    const QString text = maintainer.trimmed();
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && text.endsWith(QLatin1Char('>'))) {
        // "Ana <a@b>" has size 9 and open 4, so mid(5, 3) yields "a@b".
        const QString address = text.mid(open + 1, text.size() - open - 2).trimmed();
        if (isMailAddress(address))
            return {address, address};
        // The bracketed part is dropped here, so "Ana <x>" shows "Ana" without a link.
        return {text.left(open).trimmed(), QString()};
    }
    if (isMailAddress(text))
        return {text, text};
    return {text, QString()};
}

QString BuildMaintainer()
{
    return QString::fromUtf8(kBuildMaintainer);
}

} // namespace lv
