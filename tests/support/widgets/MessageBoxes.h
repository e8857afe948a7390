#pragma once
// Message boxes and modal dialogs driven from a test without blocking: the
// code under test shows them with exec(), the test answers them from the
// event loop.
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace lv::test {

// What a message box said.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* owner = nullptr;
};

// While it lives, answers every message box that comes up with `answer`
// (rejects boxes that have no such button) and records what it said.
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answerWith = QMessageBox::Ok);
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    std::vector<SeenBox> seen;
    QMessageBox::StandardButton answer;
    // Called with each box as it is recorded, before it is answered.
    std::function<void(const SeenBox&)> onBox;

private:
    void poll();
    QTimer timer_;
};

// Runs `action` once the widget `modal` has come up as the active modal
// widget, for closing a dialog that a call under test shows with exec().
// Gives up after 5 s, so a dialog that never comes up leaves nothing behind.
void WhenModal(QWidget* modal, std::function<void()> action);

} // namespace lv::test
