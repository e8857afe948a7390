#pragma once
// The program's global hot key, Ctrl+F12, grabbed on the X root window so that
// it reaches us whichever window has the keyboard focus.
#include <QAbstractNativeEventFilter>
#include <QObject>

#include <vector>

namespace lv {

class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // The identifier `activated` carries.
    static constexpr int kId = 500;

    explicit GlobalHotKey(QObject* parent = nullptr);
    ~GlobalHotKey() override;
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Grabs Ctrl+F12 whatever the state of Caps Lock and Num Lock. All or
    // nothing: false when another client already holds one of the combinations
    // (a second copy of the program, for instance) or when we are not on X11;
    // then nothing stays grabbed. True also when we already hold it.
    bool grab();
    // Gives the key back; harmless when it is not held.
    void release();
    bool isGrabbed() const { return !grabs_.empty(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // Ctrl+F12 was pressed; emitted from the event loop, never from inside the
    // native event filter, so a slot may open dialogs or grab the screen.
    void activated(int id);

private:
    struct Grab {
        unsigned char keycode;
        unsigned short modifiers;
    };
    std::vector<Grab> grabs_;
    unsigned long root_ = 0;
    bool filterInstalled_ = false;
};

} // namespace lv
