/*
 * Turns strings and string lists into GVariant text and parses such a list back. The writer always
 * uses single quotes, while the reader accepts either kind and walks the text once with a single
 * index. Anything that does not fit makes the whole parse fail, so a partial list is never
 * returned.
 */
#include "platform/gnome/GVariantText.h"

namespace lv {

QString GVariantString(const QString& text)
{
    QString quoted = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == u'\'' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'\'';
}

QString GVariantStringArray(const QStringList& items)
{
    // A bare [] has no element to show its type, so the type is written out.
    if (items.isEmpty())
        return QStringLiteral("@as []");
    QStringList quoted;
    for (const QString& item : items)
        quoted << GVariantString(item);
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

std::optional<QStringList> ParseGVariantStringArray(const QString& text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(QStringLiteral("@as ")))
        rest = rest.mid(4).trimmed();
    if (!rest.startsWith(u'[') || !rest.endsWith(u']'))
        return std::nullopt;
    rest = rest.mid(1, rest.size() - 2);
    QStringList items;
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < rest.size() && rest[i] == u' ')
            ++i;
    };
    skipSpaces();
    if (i == rest.size())
        return items;
    for (;;) {
        if (i >= rest.size() || (rest[i] != u'\'' && rest[i] != u'"'))
            return std::nullopt;
        const QChar quote = rest[i++];
        QString item;
        for (;;) {
            if (i >= rest.size())
                return std::nullopt;
            const QChar c = rest[i++];
            if (c == quote)
                break;
            // The escaped character is consumed here, so an escaped quote never reaches the end
            // test above: 'a\'b' gives a'b.
            if (c == u'\\') {
                // Other escapes stand for characters no keybinding path has.
                if (i >= rest.size() || (rest[i] != u'\\' && rest[i] != u'\'' && rest[i] != u'"'))
                    return std::nullopt;
                item += rest[i++];
            } else {
                item += c;
            }
        }
        items << item;
        skipSpaces();
        if (i == rest.size())
            return items;
        // A comma demands another item: ['a',] fails at the quote check on the next pass.
        if (rest[i++] != u',')
            return std::nullopt;
        skipSpaces();
    }
}

} // namespace lv
