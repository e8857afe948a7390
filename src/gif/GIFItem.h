#pragma once
// Base of the items a GIF stream is made of, and the two smallest items: the
// extension block base and the trailer.
#include <cstdint>
#include <string>

namespace lv {
class Stream;
}

namespace lv::gif {

class TGIFImage;

// The GIF version a block needs; Unknown sorts lowest.
enum class TGIFVersion : std::uint8_t { Unknown = 0, GIF87a = 1, GIF89a = 2 };

class TGIFItem {
public:
    explicit TGIFItem(TGIFImage& image) : image_(image) {}
    virtual ~TGIFItem() = default;
    TGIFItem(const TGIFItem&) = delete;
    TGIFItem& operator=(const TGIFItem&) = delete;

    virtual TGIFVersion RequiredVersion() const { return TGIFVersion::GIF87a; }
    // Sends a warning of severity 1 to the document's observer.
    virtual void ReportWarning(const std::string& message) const;
    virtual void SaveToStream(lv::Stream& stream) = 0;

    TGIFImage& Image() const { return image_; }

private:
    TGIFImage& image_;
};

// Base of extension blocks (graphic control, comment, application...). Any
// extension makes the file a GIF89a file.
class TGIFExtension : public TGIFItem {
public:
    using TGIFItem::TGIFItem;
    TGIFVersion RequiredVersion() const override { return TGIFVersion::GIF89a; }
};

// The end-of-stream marker, one byte 0x3B.
class TGIFTrailer final : public TGIFItem {
public:
    using TGIFItem::TGIFItem;
    void SaveToStream(lv::Stream& stream) override;
};

} // namespace lv::gif
