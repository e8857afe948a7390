/*
 * Forwards an item's warning to its document, naming the item as sender, and writes the stream's
 * closing byte.
 */
#include "gif/GIFItem.h"

#include "gif/GIFImage.h"
#include "platform/Stream.h"

namespace lv::gif {

void TGIFItem::ReportWarning(const std::string& message) const
{
    image_.Warning(this, message);
}

void TGIFTrailer::SaveToStream(lv::Stream& stream)
{
    static constexpr std::uint8_t kTrailer = 0x3B;
    stream.writeBuffer(&kTrailer, 1);
}

} // namespace lv::gif
