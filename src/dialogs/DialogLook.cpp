#include "dialogs/DialogLook.h"

#include <QStringList>

namespace lv {

namespace {

// Families tried in order; fontconfig maps the first two onto
// metric-compatible faces where it knows one.
const QStringList& sansFamilies()
{
    static const QStringList families{QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
        QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")};
    return families;
}

} // namespace

QFont DialogFont()
{
    QFont font;
    font.setFamilies(sansFamilies());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QFont HeadingFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(sansFamilies().mid(1));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace lv
