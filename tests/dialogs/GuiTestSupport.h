#pragma once
// Helpers for driving modal dialogs and message boxes from a test without
// blocking, and for seeing what the dialogs hand to the desktop.
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <vector>

namespace lvtest {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* owner = nullptr;
};

// While it lives, answers every message box that comes up with `answer` and
// records what it said.
class MessageBoxAnswerer : public QObject {
    Q_OBJECT
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok);
    std::vector<SeenBox> seen;
    QMessageBox::StandardButton answer;

private:
    void poll();
    QTimer timer_;
};

// Runs `action` once the widget `modal` has come up as the active modal
// widget (polling), for closing a dialog that a call under test shows with exec().
void WhenModal(QWidget* modal, std::function<void()> action);

// While it lives, takes the file: and mailto: URLs the program hands to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder();
    ~UrlRecorder() override;
    std::vector<QUrl> urls;

public slots:
    void handle(const QUrl& url);
};

// Processes events for about `ms` milliseconds.
void Settle(int ms = 50);

} // namespace lvtest
