/*
 * Turns a Qt key combination into passive key grabs on the X root window and reports presses
 * through a queued signal. grab() translates the key to keycodes and modifier bits, asks for one
 * grab per lock-key state and keeps the result only if the server accepts them all.
 * nativeEventFilter() then compares incoming key presses with grabs_, modifiers_ and root_, which
 * grab() fills in. A non-empty grabs_ is what "held" means throughout, so release() only has to
 * clear it to silence the filter. Changing the key gives up the old grabs, and grab() has to be
 * called again.
 */
#include "platform/x11/GlobalHotKey.h"

#include "desktop/DesktopKeyBinding.h"
#include "platform/x11/internal/Xcb.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMetaObject>
#include <QRegularExpression>

#include <xcb/xcb_keysyms.h>
#include <X11/keysym.h>

#include <algorithm>

namespace lv {

namespace {

using KeySymbols = std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)>;

// Keycodes that carry `keysym` on this keyboard (usually one).
std::vector<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> codes;
    xcb::Owned<xcb_keycode_t> list(xcb_key_symbols_get_keycode(symbols, keysym));
    // The list ends with XCB_NO_SYMBOL and is null when no key carries the keysym, so both cases
    // end the loop and the result may be empty.
    for (const xcb_keycode_t* k = list.get(); k != nullptr && *k != XCB_NO_SYMBOL; ++k)
        codes.push_back(*k);
    return codes;
}

// The modifier bit Num Lock is bound to (Mod2 on most servers); 0 when none.
std::uint16_t numLockMask(xcb_connection_t* conn, xcb_key_symbols_t* symbols)
{
    const std::vector<xcb_keycode_t> numLock = keycodesOf(symbols, XK_Num_Lock);
    if (numLock.empty())
        return 0;
    xcb::Owned<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr));
    if (!map)
        return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    // The reply is a table of eight rows, one per modifier bit from Shift (0) to Mod5 (7), each
    // perModifier keycodes wide with zeros in unused places. Num Lock found in row 4 gives 1 << 4
    // = 16, which is Mod2.
    for (int mod = 0; mod < 8; ++mod) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[mod * perModifier + i];
            if (code != 0 && std::find(numLock.begin(), numLock.end(), code) != numLock.end())
                return static_cast<std::uint16_t>(1u << mod);
        }
    }
    return 0;
}

// Waits until the server has handled every request sent so far, so that an
// ungrab is in force for other clients when we return.
void sync(xcb_connection_t* conn)
{
    // The server handles a connection's requests in order, so a reply to this harmless query
    // proves that the ungrabs before it are done. The answer itself is dropped.
    xcb::Owned<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

// The X keysym of a key we know how to grab; 0 for any other.
xcb_keysym_t keysymOf(Qt::Key key)
{
    // Function keys, letters and digits run in the same order in Qt and in X, so an offset is
    // enough: Key_F12 is 11 past Key_F1 and becomes XK_F1 + 11.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + static_cast<xcb_keysym_t>(key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + static_cast<xcb_keysym_t>(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + static_cast<xcb_keysym_t>(key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Print: return XK_Print;
    case Qt::Key_Pause: return XK_Pause;
    case Qt::Key_ScrollLock: return XK_Scroll_Lock;
    case Qt::Key_Insert: return XK_Insert;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    case Qt::Key_Space: return XK_space;
    default: return 0;
    }
}

std::uint16_t modifiersOf(Qt::KeyboardModifiers modifiers)
{
    std::uint16_t mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

constexpr Qt::KeyboardModifiers kGrabbableModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

// Modifiers that take part in the match; the lock keys are left out.
constexpr std::uint16_t kRelevantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1
    | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

} // namespace

GlobalHotKey::GlobalHotKey(QObject* parent) : QObject(parent) {}

GlobalHotKey::GlobalHotKey(int id, QKeyCombination key, QObject* parent) : QObject(parent), id_(id), key_(key) {}

std::optional<QKeyCombination> GlobalHotKey::parseKey(const QString& text)
{
    // "Ctrl + F11" as a person may write it: blanks around the parts are no part of them.
    QString compact = text.trimmed();
    static const QRegularExpression blanksAroundPlus(QStringLiteral("\\s*\\+\\s*"));
    compact.replace(blanksAroundPlus, QStringLiteral("+"));
    const QKeySequence sequence = QKeySequence::fromString(compact, QKeySequence::PortableText);
    // Empty text gives a count of 0 and a chord such as "Ctrl+K, Ctrl+C" gives 2; neither is one
    // key.
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination key = sequence[0];
    // A modifier outside the four, such as the keypad's, is refused here because modifiersOf()
    // would silently drop it.
    if (keysymOf(key.key()) == 0 || (key.keyboardModifiers() & ~kGrabbableModifiers))
        return std::nullopt;
    // Ctrl+Alt+F1 to F12 switch to another console before any program sees them.
    if (key.keyboardModifiers().testFlags(Qt::ControlModifier | Qt::AltModifier) && key.key() >= Qt::Key_F1
        && key.key() <= Qt::Key_F12)
        return std::nullopt;
    return key;
}

QString GlobalHotKey::displayName(QKeyCombination key)
{
    return KeyDisplayName(key);
}

void GlobalHotKey::setKey(QKeyCombination key)
{
    // Must come before key_ changes hands, so that no grab of the old key outlives it. The new key
    // is not grabbed here.
    release();
    key_ = key;
}

GlobalHotKey::~GlobalHotKey()
{
    release();
    // The filter stays installed through release(), so it has to be taken out here; the
    // application object may already be gone.
    if (filterInstalled_ && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool GlobalHotKey::grab()
{
    if (isGrabbed())
        return true;
    const xcb::Context x = xcb::CurrentContext();
    if (!x)
        return false;

    KeySymbols symbols(xcb_key_symbols_alloc(x.conn), &xcb_key_symbols_free);
    if (!symbols)
        return false;
    const std::vector<xcb_keycode_t> keycodes = keycodesOf(symbols.get(), keysymOf(key_.key()));
    if (keycodes.empty())
        return false;
    const std::uint16_t keyModifiers = modifiersOf(key_.keyboardModifiers());
    const std::uint16_t numLock = numLockMask(x.conn, symbols.get());

    // X matches a grab's modifiers exactly, lock keys included, so each lock state needs its own
    // grab. For Ctrl+F12 (Control is 4) with Num Lock on Mod2 (16) and Caps Lock as 2, the masks
    // are 4, 6, 20 and 22.
    std::vector<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
    if (numLock != 0 && numLock != XCB_MOD_MASK_LOCK) {
        variants.push_back(numLock);
        variants.push_back(static_cast<std::uint16_t>(numLock | XCB_MOD_MASK_LOCK));
    }

    // Send every request first, then collect the answers: one round trip.
    std::vector<Grab> wanted;
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t code : keycodes) {
        for (std::uint16_t variant : variants) {
            const auto modifiers = static_cast<std::uint16_t>(keyModifiers | variant);
            wanted.push_back(Grab{code, modifiers});
            // The checked form leaves a refusal to be collected by xcb_request_check below instead
            // of arriving as an event in Qt's queue. Cookies and wanted grow together, so index i
            // means the same grab in both.
            cookies.push_back(xcb_grab_key_checked(x.conn, 0, x.root, modifiers, code, XCB_GRAB_MODE_ASYNC,
                XCB_GRAB_MODE_ASYNC));
        }
    }
    std::vector<Grab> held;
    bool refused = false;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        xcb::Owned<xcb_generic_error_t> error(xcb_request_check(x.conn, cookies[i]));
        if (error)
            refused = true; // BadAccess: another client holds this combination
        else
            held.push_back(wanted[i]);
    }
    // One refused variant undoes the rest; otherwise the key would work or not depending on the
    // lock keys. The members are still untouched, so isGrabbed() stays false.
    if (refused) {
        for (const Grab& g : held)
            xcb_ungrab_key(x.conn, g.keycode, x.root, g.modifiers);
        sync(x.conn);
        return false;
    }

    grabs_ = std::move(held);
    modifiers_ = keyModifiers;
    root_ = x.root;
    // Installed at the first successful grab and kept, so grabbing again after release() does not
    // install it twice.
    if (!filterInstalled_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled_ = true;
    }
    return true;
}

void GlobalHotKey::release()
{
    if (grabs_.empty())
        return;
    const xcb::Context x = xcb::CurrentContext();
    // Once the application has closed its connection the server has dropped
    // our grabs already.
    if (x && x.root == root_) {
        for (const Grab& g : grabs_)
            xcb_ungrab_key(x.conn, g.keycode, x.root, g.modifiers);
        sync(x.conn);
    }
    grabs_.clear();
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    if (grabs_.empty() || eventType != "xcb_generic_event_t" || message == nullptr)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client with SendEvent; masking it off leaves
    // the event type.
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
        return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // Caps Lock and Mod2 are masked out before comparing: Ctrl+F12 with Num Lock on arrives with
    // state 20, and 20 without Mod2 is 4, the value grab() stored.
    if (key->event != root_ || (key->state & kRelevantModifiers) != modifiers_)
        return false;
    const bool ours = std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.keycode == key->detail; });
    if (!ours)
        return false;
    // Run the action from the event loop, not from inside Qt's event dispatch.
    QMetaObject::invokeMethod(this, [this] { emit activated(id_); }, Qt::QueuedConnection);
    // True ends the event's handling here, so Qt does not also deliver it as an ordinary key
    // press.
    return true;
}

} // namespace lv
