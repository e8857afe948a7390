/*
 * Holds a GIF document's header and frame list together and writes them out as one stream. A
 * bitmap import empties the document, builds a frame that refers back to it and hands the finished
 * frame to AddFrame. While saving, the header asks the document for RequiredVersion and
 * BitsPerPixel, which are worked out from the frames, so these must be in place before
 * SaveToStream starts. Items reach the observers through Progress and Warning, which do nothing
 * when no observer is set.
 */
#include "gif/GIFImage.h"

#include "gif/GIFException.h"
#include "platform/BufferedOutput.h"
#include "platform/Stream.h"

namespace lv::gif {

TGIFImage::TGIFImage() : header_(*this), frames_(*this)
{
    ResetContent();
}

TGIFImage::~TGIFImage()
{
    // Frames refer back to the document: let them go while it is still whole.
    frames_.Clear();
}

void TGIFImage::ResetContent()
{
    frames_.Clear();
    header_.ColorMap().ClearColors();
    // Goes straight to the header, so neither the frame checks nor the change notification of
    // SetWidth and SetHeight run here.
    header_.SetLogicalWidth(0);
    header_.SetLogicalHeight(0);
}

void TGIFImage::AssignBitmap(lv::Bitmap& bitmap)
{
    ResetContent();
    // The frame is ours until it is in the list: a failure destroys it, so a
    // partly imported frame is never written.
    auto frame = std::make_unique<TGIFSubImage>(*this);
    frame->ImportBitmapPixels(bitmap);
    AddFrame(std::move(frame));
}

std::size_t TGIFImage::AddFrame(std::unique_ptr<TGIFSubImage> frame)
{
    if (!frame || &frame->Image() != this)
        RaiseGIFError("Frame does not belong to this image");
    const std::size_t index = frames_.Add(std::move(frame));
    Changed();
    return index;
}

void TGIFImage::SetWidth(int width)
{
    for (std::size_t i = 0; i < frames_.Count(); ++i) {
        const TGIFSubImage& frame = frames_.Frame(i);
        // A frame at Left 10 with Width 100 needs at least 110; a width of exactly 110 passes.
        if (width < frame.Left() + frame.Width())
            RaiseGIFError(sImageWidthTooSmall);
    }
    // Guards the 16-bit cast below, where 65536 would become 0. Without frames this is the only
    // check.
    if (width < 0 || width > 0xFFFF)
        RaiseGIFError("Image too large for GIF: frames are limited to 65535 x 65535 pixels");
    if (width == header_.LogicalWidth())
        return;
    header_.SetLogicalWidth(static_cast<std::uint16_t>(width));
    Changed();
}

void TGIFImage::SetHeight(int height)
{
    for (std::size_t i = 0; i < frames_.Count(); ++i) {
        const TGIFSubImage& frame = frames_.Frame(i);
        if (height < frame.Top() + frame.Height())
            RaiseGIFError(sImageHeightTooSmall);
    }
    if (height < 0 || height > 0xFFFF)
        RaiseGIFError("Image too large for GIF: frames are limited to 65535 x 65535 pixels");
    if (height == header_.LogicalHeight())
        return;
    header_.SetLogicalHeight(static_cast<std::uint16_t>(height));
    Changed();
}

int TGIFImage::BitsPerPixel() const
{
    int bits = 0;
    for (std::size_t i = 0; i < frames_.Count(); ++i)
        bits = std::max(bits, frames_.Frame(i).ColorMap().TableBits());
    return bits;
}

TGIFVersion TGIFImage::RequiredVersion() const
{
    // Unknown sorts lowest, so it survives the loop only if no frame raised it; the search stops
    // at the first GIF89a, as nothing ranks higher.
    TGIFVersion version = TGIFVersion::Unknown;
    for (std::size_t i = 0; i < frames_.Count() && version != TGIFVersion::GIF89a; ++i)
        version = std::max(version, frames_.Frame(i).RequiredVersion());
    if (version == TGIFVersion::Unknown)
        RaiseGIFError(sUnsupportedVersion);
    return version;
}

void TGIFImage::SaveToStream(lv::Stream& stream)
{
    Progress(this, TProgressStage::Starting, 0, false, "Saving...");
    try {
        header_.SaveToStream(stream);
        frames_.SaveToStream(stream);
        TGIFTrailer(*this).SaveToStream(stream);
    } catch (...) {
        // Closes the Starting report with 0 percent instead of 100. A document without frames also
        // ends here, since the header raises inside the try.
        Progress(this, TProgressStage::Ending, 0, true, "Saving...");
        throw;
    }
    Progress(this, TProgressStage::Ending, 100, true, "Saving...");
}

void TGIFImage::WriteToFile(const std::string& path, lv::FileCreation creation)
{
    lv::FileStream file(path, creation); // closed on every path; what was written stays
    // Declared after the file, so it is destroyed first, while the file is still open.
    lv::BufferedOutput out(file); // hands what it holds to the file even when saving fails
    SaveToStream(out);
    out.flush();
}

void TGIFImage::Progress(const void* sender, TProgressStage stage, int percent, bool redraw, const std::string& message) const
{
    if (ProgressObserver)
        ProgressObserver(sender, stage, percent, redraw, TGIFRect{}, message);
}

void TGIFImage::Warning(const void* sender, const std::string& message) const
{
    if (WarningObserver)
        WarningObserver(sender, 1, message);
}

void TGIFImage::Changed() const
{
    if (ChangeObserver)
        ChangeObserver();
}

} // namespace lv::gif
