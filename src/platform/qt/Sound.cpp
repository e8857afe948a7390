#include "platform/qt/Sound.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace lv {

namespace {

// One player for the whole run, owned by the application object so that it
// goes before the application does.
QPointer<QSoundEffect>& player()
{
    static QPointer<QSoundEffect> effect;
    return effect;
}

} // namespace

void PlayCameraSound()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    QPointer<QSoundEffect>& effect = player();
    if (effect.isNull()) {
        effect = new QSoundEffect(app);
        effect->setSource(QUrl(QStringLiteral("qrc") + QString::fromLatin1(kCameraSoundResource)));
    }
    // A click that is still playing starts again, as a new capture would.
    effect->stop();
    effect->play();
}

} // namespace lv
