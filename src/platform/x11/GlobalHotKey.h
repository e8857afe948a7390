#pragma once
// A global hot key of the program (Ctrl+F12 to capture, Ctrl+Shift+F12 to
// record, unless the user chose others), grabbed on the X root window so that
// it reaches us whichever window has the keyboard focus.
#include <QAbstractNativeEventFilter>
#include <QKeyCombination>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace lv {

class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // The identifier `activated` carries, and the key, of the capture's hot key...
    static constexpr int kId = 500;
    static constexpr QKeyCombination kDefaultKey{Qt::ControlModifier, Qt::Key_F12};
    // ...and of the one that starts and stops a recording.
    static constexpr int kRecordId = 501;
    static constexpr QKeyCombination kRecordDefaultKey{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12};

    // The capture's hot key.
    explicit GlobalHotKey(QObject* parent = nullptr);
    // Another one: `activated` carries `id`, and `key` is grabbed until setKey.
    GlobalHotKey(int id, QKeyCombination key, QObject* parent = nullptr);

    // A key as the settings file writes it ("Ctrl+F12", "Ctrl+Shift+F11",
    // "Print", blanks around the parts allowed): one key, with any of Ctrl,
    // Shift, Alt and Meta (the Super key); nothing for text that names no
    // such key, a key we cannot grab, or one that never reaches a program
    // (Ctrl+Alt+F1 to F12 switch consoles).
    static std::optional<QKeyCombination> parseKey(const QString& text);
    // The key as messages name it: "CTRL+F12", "CTRL+SHIFT+F11".
    static QString displayName(QKeyCombination key);

    // The key the next grab() takes; the one held is given back first.
    void setKey(QKeyCombination key);
    QKeyCombination key() const { return key_; }
    ~GlobalHotKey() override;
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Grabs the key whatever the state of Caps Lock and Num Lock. All or
    // nothing: false when another client already holds one of the combinations
    // (a second copy of the program, for instance) or when we are not on X11;
    // then nothing stays grabbed. True also when we already hold it.
    bool grab();
    // Gives the key back; harmless when it is not held.
    void release();
    bool isGrabbed() const { return !grabs_.empty(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The key was pressed; emitted from the event loop, never from inside the
    // native event filter, so a slot may open dialogs or grab the screen.
    void activated(int id);

private:
    struct Grab {
        unsigned char keycode;
        unsigned short modifiers;
    };
    int id_ = kId;
    QKeyCombination key_ = kDefaultKey;
    unsigned short modifiers_ = 0; // the X modifiers of the key held
    std::vector<Grab> grabs_;
    unsigned long root_ = 0;
    bool filterInstalled_ = false;
};

} // namespace lv
