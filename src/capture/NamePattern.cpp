#include "capture/NamePattern.h"

#include "capture/SharedState.h"

namespace lv {

QString ExpandNamePattern(const QString& pattern, const QString& windowTitle, int captureCount,
    const std::function<QDateTime()>& clock)
{
    QString name = pattern;
    // Numbers without leading zeros. Each field reads the clock itself, so a
    // capture at the turn of a second may mix two neighbouring moments.
    name.replace(QLatin1String("%d"), QString::number(clock().date().day()));
    name.replace(QLatin1String("%m"), QString::number(clock().date().month()));
    name.replace(QLatin1String("%a"), QString::number(clock().date().year()));
    name.replace(QLatin1String("%h"), QString::number(clock().time().hour()));
    // "%m" for the minute would come here, but every "%m" is the month by now.
    name.replace(QLatin1String("%s"), QString::number(clock().time().second()));
    name.replace(QLatin1String("%titulo"), windowTitle);
    name.replace(QLatin1String("%n"), QString::number(captureCount));
    for (const QChar c : {u'/', u'\\', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        name.replace(c, QLatin1Char(' '));
    return name;
}

QString ExpandNamePattern(const QString& pattern, const QString& windowTitle)
{
    return ExpandNamePattern(pattern, windowTitle, SharedState().CaptureCount, [] { return QDateTime::currentDateTime(); });
}

} // namespace lv
