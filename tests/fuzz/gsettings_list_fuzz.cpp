// The list of custom keybindings as gsettings prints it, read before the
// program adds its own path to it and writes it back. Text that is no list
// gives nothing (the list is then left alone); a list read is written as text
// that reads back as the same list, whatever its items hold.
#include "fuzz/FuzzInput.h"
#include "platform/gnome/GVariantText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto list = lv::ParseGVariantStringArray(text))
        LV_FUZZ_CHECK(lv::ParseGVariantStringArray(lv::GVariantStringArray(*list)) == list);

    // The input's lines as items of a list we write.
    QStringList items = text.split(u'\n');
    if (text.isEmpty())
        items.clear();
    LV_FUZZ_CHECK(lv::ParseGVariantStringArray(lv::GVariantStringArray(items)) == items);
    return 0;
}
