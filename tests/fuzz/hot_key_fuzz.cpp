// A hot key as the settings file writes it ("Ctrl+F12", "ctrl + shift + f11"),
// read as the program reads it. Text that names no usable key gives nothing;
// a key taken is named in messages by a text that reads back as the same key.
#include "fuzz/FuzzInput.h"
#include "platform/x11/GlobalHotKey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto key = lv::GlobalHotKey::parseKey(text);
    if (!key)
        return 0;
    const QString name = lv::GlobalHotKey::displayName(*key);
    LV_FUZZ_CHECK(!name.isEmpty());
    LV_FUZZ_CHECK(lv::GlobalHotKey::parseKey(name) == key);
    return 0;
}
