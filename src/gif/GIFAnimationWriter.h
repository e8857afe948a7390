#pragma once
// Writes an animated GIF89a frame by frame, as the frames come, straight into
// its target stream. Each frame after the first only carries the rectangle
// that changed since the one before; inside it, unchanged pixels turn
// transparent when that makes the code stream shorter.
//
// Colours: the file declares a global table of 256 entries whose entries are
// handed out as colours first appear, and a frame whose colours are all there,
// or fit in the entries still free, uses it (the entries already used never
// change, so earlier frames stay right). A frame that does not fit gets a
// local table of its own colours (FramePalette). A frame with more colours
// than any table holds shows some of them approximated; those pixels are sent
// again with their exact colours in the next frames that have room for them,
// so a still screen becomes exact within a few frames. A photograph's
// thousands of colours find no such room: while the screen stays still, each
// frame brings the pixels furthest off closer instead, with a table chosen
// for what is still off (GIFAnimationRefine.cpp), until a frame would gain
// too little for its bytes.
//
// The file on disk is a valid GIF at every moment: the trailer stands behind
// the last complete frame, the next frame is written behind it and comes in
// when its first byte replaces the trailer, and new global entries are
// written in place before the first frame using them. A frame the target
// refuses halfway stays behind the trailer, and the refusal (a StreamError)
// goes to the caller.
//
// A frame goes to the file as soon as it is encoded, so that whatever ends the
// program (a kill, a crash) finds every frame grabbed so far on the disk. Its
// delay, the time to the next frame, is not known yet: it is written as the
// time the frame has lasted so far, brought up to date in place (two bytes of
// its graphic control extension) by each frame that shows nothing new, and
// made final by the next frame or Finish().
#include "gif/ColorLookup.h"
#include "gif/ColourCounts.h"
#include "gif/ExactColorIndex.h"
#include "gif/GIFTypes.h"
#include "gif/InexactPixels.h"
#include "gif/ResidualPalette.h"
#include "platform/AnimationWriter.h"
#include "platform/Stream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace lv::gif {

using lv::TFrameRows;

class TGIFAnimationWriter final : public lv::IAnimationWriter {
public:
    // Nothing is written before the first frame. The size is that of every
    // frame (1 to 65535 each way, else "Invalid image dimensions").
    TGIFAnimationWriter(lv::Stream& target, int width, int height, TGIFQuality quality = TGIFQuality::Exact);
    // Finishes the file when Finish() was not called; errors are swallowed.
    ~TGIFAnimationWriter() override;
    TGIFAnimationWriter(const TGIFAnimationWriter&) = delete;
    TGIFAnimationWriter& operator=(const TGIFAnimationWriter&) = delete;

    // Adds the frame grabbed at `timeUs` (microseconds on any clock that does
    // not go back). A frame equal to the one before adds nothing: the frame
    // before simply lasts longer. After a failed write every call raises the
    // same "Stream write error".
    void AddFrame(const TFrameRows& frame, std::int64_t timeUs) override;
    // Lets the newest frame last until `endTimeUs`. The file already ends
    // with a trailer; a file without frames gets its header and trailer.
    void Finish(std::int64_t endTimeUs) override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Frames in the file so far.
    std::size_t FramesWritten() const override { return framesWritten_; }
    // Frames that showed nothing new and were folded into the one before.
    std::size_t FramesUnchanged() const override { return framesUnchanged_; }
    // Centiseconds of all delays made final.
    std::int64_t TotalDelay() const { return writtenCs_; }

    // The GCE's shortest delay: players show anything below it far slower.
    static constexpr int kMinDelayCs = 2;
    // The compact mode's largest difference in a channel; an edge is a
    // difference above kCompactEdge between neighbours.
    static constexpr int kCompactTolerance = 16;
    static constexpr int kCompactEdge = 48;
    // A compact frame whose changes lie apart, with at least this many
    // pixels of unchanged rows between them, goes in two parts: the upper
    // one lasting the shortest delay, the lower one the rest of the frame's
    // time. LZW pays for a long transparent run with ever longer strings,
    // the square root of its length in codes, far more than a frame's
    // header. Only between grabs far enough apart for both parts' delays.
    static constexpr int kCompactSplitGap = 16384;

private:
    struct TRect {
        int left = 0, top = 0, width = 0, height = 0;
        bool Empty() const { return width <= 0 || height <= 0; }
    };

    TRect ChangedRect(const TFrameRows& frame) const;
    // Chooses the frame's pixels, table and indices; false when it would show
    // nothing new (no change, and no approximated pixel worth sending again).
    bool EncodeFrame(const TFrameRows& frame, const TRect& changed);
    // Pixels shown approximated that did not change since: counted into
    // `counts_` and returned as the colours to send again, those that fit in
    // one table beside the changed colours. Empty when there are too many.
    void ChooseResent(const TFrameRows& frame, const TRect& changed);
    // Runs `visit(x, y, colour)` for each pixel the frame sends: changed, or
    // resent. Only within `rect`.
    template <class Visit>
    void ForEachSent(const TFrameRows& frame, const TRect& rect, Visit&& visit) const;
    // A frame for a still screen whose approximated pixels are too many to
    // send again exactly, over a band of rows (the next one each time): the
    // pixels a table chosen for what is still off brings closer get its
    // colour, every other pixel is transparent. False when no pixel of the
    // band gets closer, or too little for the frame's bytes: the band is
    // then left as it is until new pixels in it are approximated.
    bool EncodeRefinement(const TFrameRows& frame);
    // Whether a refinement bringing the squared error of `off` pixels from
    // `before` down by `gain` pays for its `bytes`.
    static bool WorthRefining(std::uint64_t before, std::uint64_t gain, std::size_t bytes, std::size_t off);
    // The index of every pixel of the rectangle, both ways: transparent where
    // nothing is sent, and the colour itself where the table has it exactly
    // (and the index is below `indexLimit`).
    void IndexRect(const TFrameRows& frame, const TRect& rect, const TExactColorIndex& exact,
        const TPalette& palette, int transparent, int indexLimit);
    // A local table for colours that do not all fit: all of them when they
    // fit in `colorLimit`; else the most frequent half exactly (on a screen,
    // the backgrounds and the text's ink, which a shade off shows at once)
    // and octree colours for the rest.
    // `colours` are those of `counts_`, most pixels first.
    TPalette FramePalette(
        const TFrameRows& frame, const TRect& rect, const std::vector<std::uint32_t>& colours, int colorLimit);
    // The global table when the colours (at most a table's) are there or fit
    // in its free entries; false when the frame needs a table of its own.
    bool TakeGlobal(const std::vector<std::uint32_t>& colours);
    // The transparent index of a frame in the global table, and the bits its codes need.
    int GlobalTransparent(const std::vector<std::uint32_t>& colours, int& tableBits) const;
    // A frame's graphic control extension (left blank), descriptor and local table.
    void BeginFrameBytes(lv::MemoryStream& out, const TRect& rect, int tableBits) const;

    // The compact mode (GIFAnimationCompact.cpp). `previous_` holds what the
    // viewer shows, and in its top byte how far off its tolerance a frame
    // with more colours than a table holds left the pixel (0 when within
    // it): such a pixel is sent again only when it moves further off than
    // that, so that a photograph is not sent over and over.
    int CompactTolerance(const TFrameRows& frame, int x, int y, std::uint32_t c) const;
    bool EncodeCompactFrame(const TFrameRows& frame);
    // The first row of a lower part, where the rows `top` to `bottom` with
    // changes have a gap worth a part of their own; -1 where they have none.
    int CompactSplitRow(int top, int bottom, int width) const;
    void AddPart(const TFrameRows& frame, std::int64_t timeUs);
    // Colours to indices of the global table, where they are there, are near
    // an entry or fit in the free ones; false when the frame needs a table
    // of its own.
    bool CompactGlobalPalette(const std::vector<std::uint32_t>& colours, int& transparent, int& tableBits);
    // The table of a frame with more colours than a table holds, each pixel
    // to take its nearest entry.
    void CompactOverflowPalette(const TFrameRows& frame, const TRect& rect, const std::vector<std::uint32_t>& colours);
    // What the pixel may be off by beside its tolerance.
    int Allowance(int x, int y) const;
    void KeepCompactFrame(const TFrameRows& frame);

    void WriteHeader();
    void WriteNewGlobalEntries();
    // Writes the frame just encoded behind the last one, lasting as yet the shortest delay.
    void WriteFrame(std::int64_t timeUs);
    // The newest frame's delay as if it ended at `untilUs`, written over
    // the one in the file when it differs.
    void SetNewestDelay(std::int64_t untilUs);
    std::int64_t DelayUntil(std::int64_t untilUs) const;
    void Append(const std::uint8_t* data, std::size_t count);
    // What the viewer shows now: the source kept, the approximated pixels marked.
    void KeepFrame(const TFrameRows& frame);
    void CheckUsable() const;

    lv::Stream& target_;
    const TGIFQuality quality_;
    int width_;
    int height_;
    bool headerWritten_ = false;
    bool finished_ = false;
    bool failed_ = false;
    std::int64_t trailerAt_ = 0; // where the trailer stands, to be written over

    TPalette global_; // the entries handed out so far
    TExactColorIndex globalIndex_;
    std::size_t globalOnDisk_ = 0; // entries the file holds already

    std::vector<std::uint32_t> previous_; // the last frame's pixels, red, green, blue in the low 24 bits
    bool havePrevious_ = false;
    TInexactPixels inexact_;
    // What the viewer shows where `inexact_` marks a pixel (made on the
    // first frame that approximates any).
    std::vector<std::uint32_t> shown_;
    std::unique_ptr<TResidualPalette> residual_; // made on the first refinement
    int residualShift_ = 0; // the step the last refinement counted colours at
    bool refining_ = false; // the frame encoded is a refinement
    bool settled_ = false; // refinement no longer pays in any row
    std::vector<std::uint8_t> rowSettled_; // per row: refinement no longer pays until new pixels are approximated
    int refineRow_ = 0; // where the next band starts
    TColourCounts counts_;  // colours the frame sends
    TColourCounts resentCounts_;
    TExactColorIndex resent_; // colours of approximated pixels sent again in this frame
    bool anyResent_ = false;
    std::vector<std::uint8_t> withHoles_; // indices, unchanged pixels transparent
    std::vector<std::uint8_t> withColours_; // indices, unchanged pixels their exact colour where the table has it

    // The compact mode's pixels of the frame's rectangle: each one's slack
    // (TLossyPixels) and the indices wanted (in `withColours_`) and chosen
    // (in `withHoles_`).
    std::vector<std::uint8_t> slack_;
    // The indices chosen where unchanged pixels want their own colour.
    std::vector<std::uint8_t> chosenColours_;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> mergedIndex_; // colour and index, by colour
    std::array<std::uint32_t, 256> shownColours_{}; // the frame's table, packed as the pixels are

    // The frame just encoded, for KeepFrame.
    TRect frameRect_;
    TPalette local_;
    bool frameIsLocal_ = false;
    // The compact mode's frame in two parts: may it be split, and is its lower part still to come.
    bool mayPart_ = false;
    bool lowerPartDue_ = false;
    std::int64_t lastGrabUs_ = 0;
    bool grabbed_ = false;
    // Per row of the frame, the first and the last pixel to send (none: width, -1).
    std::vector<int> rowFirst_;
    std::vector<int> rowLast_;
    bool frameExact_ = false; // the table holds every colour sent
    std::vector<std::uint8_t> rowState_; // per pixel of a row: exact, approximated or as before
    const std::uint8_t* frameIndices_ = nullptr;

    // A frame is encoded into `scratch_` (and, the other way, into `other_`),
    // behind room for its graphic control extension; what the extension
    // needs besides the delay.
    lv::MemoryStream scratch_;
    lv::MemoryStream other_;
    bool nextTransparent_ = false;
    std::uint8_t nextTransparentIndex_ = 0;

    // The newest frame in the file, whose delay may still change.
    bool haveNewest_ = false;
    std::int64_t newestControlAt_ = 0; // where its graphic control extension stands
    std::int64_t newestDelay_ = 0;     // the delay it has in the file now

    std::int64_t firstTimeUs_ = 0;
    std::int64_t lastSeenUs_ = 0;
    std::int64_t writtenCs_ = 0;
    std::size_t framesWritten_ = 0;
    std::size_t framesUnchanged_ = 0;
};

} // namespace lv::gif
