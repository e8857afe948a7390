/*
 * Polls every 10 ms for the active modal widget, with timers that go on firing inside the nested
 * event loop of exec().
 */
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>

namespace lv::test {

MessageBoxAnswerer::MessageBoxAnswerer(QMessageBox::StandardButton answerWith) : answer(answerWith)
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(10);
}

void MessageBoxAnswerer::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    seen.push_back({box->windowTitle(), box->text(), box->icon(), box->parentWidget()});
    // `answer` is read only after this call, so onBox can change it to choose the button for this
    // very box.
    if (onBox)
        onBox(seen.back());
    if (QAbstractButton* button = box->button(answer))
        button->click();
    else
        box->reject();
}

void WhenModal(QWidget* modal, std::function<void()> action)
{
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
        // Stopped before the action runs: if the action turns the event loop itself, the timer
        // cannot fire again and run it twice.
        poller->stop();
        poller->deleteLater();
        action();
    });
    poller->start(10);
}

} // namespace lv::test
