#pragma once
// A GIF document: the in-memory form of one GIF file, a header with the
// logical screen and an ordered list of frames. The capture road creates one,
// sets ColorReduction, calls AssignBitmap with the capture and WriteToFile.
#include "gif/GIFEncoder.h"
#include "gif/GIFHeader.h"
#include "gif/GIFList.h"
#include "gif/GIFObservers.h"
#include "gif/GIFSubImage.h"
#include "gif/GIFTypes.h"
#include "platform/Stream.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace lv {
class Bitmap;
class Stream;
} // namespace lv

namespace lv::gif {

class TGIFImage {
public:
    TGIFImage();
    ~TGIFImage();
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    TColorReduction ColorReduction = TColorReduction::Netscape216;
    int ReductionBits = 8;
    TDitherMode DitherMode = TDitherMode::Nearest;
    TGIFEncoding RasterEncoding = TGIFEncoding::LZW;
    TGIFProgressObserver ProgressObserver;
    TGIFWarningObserver WarningObserver;
    // Called whenever the picture changes (a frame added, the logical screen resized).
    std::function<void()> ChangeObserver;

    // Drops every frame, empties the global colour table, 0 × 0 logical screen.
    void ResetContent();
    // Replaces the content by one frame made from the bitmap; on failure the
    // document is left without a frame. A true-colour bitmap is reduced to a
    // palette with ColorReduction, DitherMode and ReductionBits (and may be
    // converted to 24 bits in place on the way).
    void AssignBitmap(lv::Bitmap& bitmap);
    // Appends a frame created for this document; returns its position.
    std::size_t AddFrame(std::unique_ptr<TGIFSubImage> frame);

    int Width() const { return header_.LogicalWidth(); }
    int Height() const { return header_.LogicalHeight(); }
    // Resize the logical screen; refuse a size that would cut off a frame.
    void SetWidth(int width);
    void SetHeight(int height);
    bool Empty() const { return frames_.Empty(); }

    // Writes the document as a GIF stream; "Unsupported GIF version" when it has no frame.
    void SaveToStream(lv::Stream& stream);
    // Creates the file as `creation` says (by default it replaces what is
    // there) and writes the document into it.
    void WriteToFile(const std::string& path, lv::FileCreation creation = lv::FileCreation::ReplaceExisting);

    TGIFHeader& Header() { return header_; }
    const TGIFHeader& Header() const { return header_; }
    TGIFImageList& Images() { return frames_; }
    const TGIFImageList& Images() const { return frames_; }
    TGIFGlobalColorMap& GlobalColorMap() { return header_.ColorMap(); }

    // The deepest TableBits among the frames' local tables (0 without colours).
    int BitsPerPixel() const;
    // The version the file needs: the highest any frame asks for. Raises
    // "Unsupported GIF version" when there is no frame.
    TGIFVersion RequiredVersion() const;

    // Notification helpers for the items of this document.
    void Progress(const void* sender, TProgressStage stage, int percent, bool redraw, const std::string& message) const;
    void Warning(const void* sender, const std::string& message) const;
    void Changed() const;

private:
    TGIFHeader header_;
    TGIFImageList frames_;
};

} // namespace lv::gif
