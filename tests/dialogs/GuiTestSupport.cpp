/*
 * Drives modal windows from timers. While exec() blocks the caller, its own event loop still fires
 * a 10 ms poll, which can answer or close whatever window is active. Running that loop by hand for
 * a set time lets pending work finish. File and mailto URLs are diverted into a list from
 * construction of their recorder to its destruction.
 */
#include "GuiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>

namespace lvtest {

MessageBoxAnswerer::MessageBoxAnswerer(QMessageBox::StandardButton answerWith) : answer(answerWith)
{
    connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    timer_.start(10);
}

void MessageBoxAnswerer::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // Recorded before the click, because the click can end the box's exec() and let its owner
    // destroy it.
    seen.push_back({box->windowTitle(), box->text(), box->icon(), box->parentWidget()});
    if (QAbstractButton* button = box->button(answer))
        button->click();
    else
        box->reject();
}

void WhenModal(QWidget* modal, std::function<void()> action)
{
    // Gives up after a few seconds, so a dialog that never comes up leaves nothing behind.
    auto* poller = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poller, &QTimer::destroyed, [clock] { delete clock; });
    QObject::connect(poller, &QTimer::timeout, [poller, clock, modal, action = std::move(action)] {
        if (clock->elapsed() > 5000) {
            poller->stop();
            poller->deleteLater();
            return;
        }
        if (QApplication::activeModalWidget() != modal || !modal->isVisible())
            return;
        // Stopped before the action runs: the action may enter another event loop, where this
        // timer would fire again.
        poller->stop();
        poller->deleteLater();
        action();
    });
    poller->start(10);
}

UrlRecorder::UrlRecorder()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "handle");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "handle");
}

UrlRecorder::~UrlRecorder()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

void UrlRecorder::handle(const QUrl& url)
{
    urls.push_back(url);
}

void Settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace lvtest
