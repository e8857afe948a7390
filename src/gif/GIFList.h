#pragma once
// Ordered lists of owned stream items: the document's frames and a frame's
// extension blocks.
#include "gif/GIFItem.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lv::gif {

class TGIFSubImage;

class TGIFList {
public:
    explicit TGIFList(TGIFImage& image) : image_(image) {}
    virtual ~TGIFList() = default;
    TGIFList(const TGIFList&) = delete;
    TGIFList& operator=(const TGIFList&) = delete;

    virtual void ReportWarning(const std::string& message) const;
    // Writes every item in list order.
    virtual void SaveToStream(lv::Stream& stream);

    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    void Clear() { items_.clear(); }
    // Removes the item from the list and hands it back (null when not listed).
    std::unique_ptr<TGIFItem> Extract(const TGIFItem& item);
    TGIFImage& Image() const { return image_; }

protected:
    std::size_t AddItem(std::unique_ptr<TGIFItem> item);
    TGIFItem& ItemAt(std::size_t index) const { return *items_.at(index); }

private:
    TGIFImage& image_;
    std::vector<std::unique_ptr<TGIFItem>> items_;
};

class TGIFImageList final : public TGIFList {
public:
    using TGIFList::TGIFList;
    // Writes the frames and reports progress after each one.
    void SaveToStream(lv::Stream& stream) override;
    std::size_t Add(std::unique_ptr<TGIFSubImage> frame);
    TGIFSubImage& Frame(std::size_t index) const;
};

class TGIFExtensionList final : public TGIFList {
public:
    using TGIFList::TGIFList;
    std::size_t Add(std::unique_ptr<TGIFExtension> extension);
    TGIFExtension& Extension(std::size_t index) const;
};

} // namespace lv::gif
