/*
 * Keeps stream items in order behind unique_ptr and writes them out one after another. The base
 * list holds the storage, while the two derived lists accept and return one concrete item type
 * each. Warnings and save progress go to the document the list refers to, with the list itself as
 * sender.
 */
#include "gif/GIFList.h"

#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"

#include <algorithm>

namespace lv::gif {

void TGIFList::ReportWarning(const std::string& message) const
{
    image_.Warning(this, message);
}

void TGIFList::SaveToStream(lv::Stream& stream)
{
    for (auto& item : items_)
        item->SaveToStream(stream);
}

std::size_t TGIFList::AddItem(std::unique_ptr<TGIFItem> item)
{
    items_.push_back(std::move(item));
    return items_.size() - 1;
}

std::unique_ptr<TGIFItem> TGIFList::Extract(const TGIFItem& item)
{
    // Matches by address, so an equal but separate item is not found.
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == &item; });
    if (it == items_.end())
        return nullptr;
    // Ownership must leave the slot before erase, which would otherwise destroy the item; later
    // indices then drop by one.
    std::unique_ptr<TGIFItem> owned = std::move(*it);
    items_.erase(it);
    return owned;
}

void TGIFImageList::SaveToStream(lv::Stream& stream)
{
    const std::size_t n = Count();
    for (std::size_t i = 0; i < n; ++i) {
        Frame(i).SaveToStream(stream);
        // Counts the frame just written: three frames report 33, 67 and 100.
        Image().Progress(this, TProgressStage::Running, ProgressPercent(static_cast<long long>(i + 1), static_cast<long long>(n)),
            false, "Saving...");
    }
}

std::size_t TGIFImageList::Add(std::unique_ptr<TGIFSubImage> frame)
{
    return AddItem(std::move(frame));
}

TGIFSubImage& TGIFImageList::Frame(std::size_t index) const
{
    // The downcast holds because Add, the one way in, takes TGIFSubImage; a bad index throws from
    // at().
    return static_cast<TGIFSubImage&>(ItemAt(index));
}

std::size_t TGIFExtensionList::Add(std::unique_ptr<TGIFExtension> extension)
{
    return AddItem(std::move(extension));
}

TGIFExtension& TGIFExtensionList::Extension(std::size_t index) const
{
    return static_cast<TGIFExtension&>(ItemAt(index));
}

} // namespace lv::gif
