// The pooled PSNR of an animated GIF or WebP against the frames it was made
// from, measured the same way for every writer and every format:
//   anim_psnr FPS ANIMATION REF-0001.ppm REF-0002.ppm ...
// Reference frame i (binary PPM, maxval 255) covers the time from i/FPS to
// (i+1)/FPS seconds; it is compared with the animation frame shown in the
// middle of that time. Delays are whole centiseconds in a GIF and whole
// milliseconds in a WebP, so a writer at 15 fps starts its frames a little
// before or after i/FPS; the middle is half a frame from either edge.
// Prints 10·log10(255² / MSE), the squared error taken over every channel of
// every pixel of every frame, or "inf" when all frames are equal; the frame
// count and the duration of the animation go to stderr.
#include <gif_lib.h>
#include <webp/demux.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kMicros = 1000000;

// What every animation offers: its frames in order, each composed onto an
// RGB canvas, and when each starts.
class Animation {
public:
    virtual ~Animation() = default;
    int Width() const { return width_; }
    int Height() const { return height_; }
    int FrameCount() const { return frames_; }
    std::int64_t DurationUs() const { return duration_us_; }
    // When the frame after the one on the canvas starts; none after the last.
    std::optional<std::int64_t> NextStartUs() const { return next_start_us_; }
    // Puts the next frame on the canvas.
    virtual void Advance() = 0;
    const std::vector<std::uint8_t>& Canvas() const { return canvas_; }

protected:
    void SetSize(int width, int height)
    {
        if (width < 1 || height < 1)
            throw std::runtime_error("empty canvas");
        width_ = width;
        height_ = height;
        canvas_.assign(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    }
    int width_ = 0, height_ = 0, frames_ = 0;
    std::int64_t duration_us_ = 0;
    std::optional<std::int64_t> next_start_us_ = 0;
    std::vector<std::uint8_t> canvas_;
};

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// giflib reads the file; composing the frames (their rectangles, the
// transparent index and what each frame leaves behind) is done here.
class GifAnimation final : public Animation {
public:
    explicit GifAnimation(const char* path)
    {
        int error = 0;
        gif_.reset(DGifOpenFileName(path, &error));
        if (!gif_)
            throw std::runtime_error(std::string("giflib cannot open it: ") + GifErrorString(error));
        if (DGifSlurp(gif_.get()) != GIF_OK)
            throw std::runtime_error(std::string("giflib cannot read it: ") + GifErrorString(gif_->Error));
        if (gif_->ImageCount < 1)
            throw std::runtime_error("no frames");
        SetSize(gif_->SWidth, gif_->SHeight);
        // The background of GIF89a: what "restore to background" paints and
        // what no frame has covered yet.
        if (const ColorMapObject* map = gif_->SColorMap; map != nullptr && gif_->SBackGroundColor < map->ColorCount)
            background_ = map->Colors[gif_->SBackGroundColor];
        Fill(0, 0, width_, height_, background_);
        frames_ = gif_->ImageCount;
        for (int i = 0; i < frames_; ++i)
            duration_us_ += std::int64_t{Control(i).DelayTime} * 10000;
    }

    void Advance() override
    {
        if (!next_start_us_)
            return;
        // What the frame on the canvas leaves behind.
        if (dispose_ == DISPOSE_BACKGROUND)
            Fill(disposed_.Left, disposed_.Top, disposed_.Width, disposed_.Height, background_);
        else if (dispose_ == DISPOSE_PREVIOUS)
            canvas_ = saved_;
        const SavedImage& image = gif_->SavedImages[next_];
        const GraphicsControlBlock control = Control(next_);
        if (control.DisposalMode == DISPOSE_PREVIOUS)
            saved_ = canvas_;
        Draw(image, control.TransparentColor);
        dispose_ = control.DisposalMode;
        disposed_ = image.ImageDesc;
        *next_start_us_ += std::int64_t{control.DelayTime} * 10000;
        if (++next_ == frames_)
            next_start_us_.reset();
    }

private:
    GraphicsControlBlock Control(int index) const
    {
        // Without the extension giflib leaves the defaults: no delay, no
        // transparency, nothing said about disposal.
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif_.get(), index, &control);
        return control;
    }

    void Fill(int left, int top, int w, int h, GifColorType c)
    {
        for (int y = std::max(top, 0); y < std::min(top + h, height_); ++y)
            for (int x = std::max(left, 0); x < std::min(left + w, width_); ++x) {
                std::uint8_t* p = &canvas_[3 * (static_cast<std::size_t>(y) * width_ + x)];
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
            }
    }

    void Draw(const SavedImage& image, int transparent)
    {
        const GifImageDesc& d = image.ImageDesc;
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif_->SColorMap;
        if (map == nullptr)
            throw std::runtime_error("frame " + std::to_string(next_) + " has no color table");
        for (int y = std::max(d.Top, 0); y < std::min(d.Top + d.Height, height_); ++y) {
            const GifByteType* row = image.RasterBits + static_cast<std::size_t>(y - d.Top) * d.Width;
            for (int x = std::max(d.Left, 0); x < std::min(d.Left + d.Width, width_); ++x) {
                const int index = row[x - d.Left];
                if (index == transparent)
                    continue;
                if (index >= map->ColorCount)
                    throw std::runtime_error("frame " + std::to_string(next_) + " uses a color beyond its table");
                const GifColorType c = map->Colors[index];
                std::uint8_t* p = &canvas_[3 * (static_cast<std::size_t>(y) * width_ + x)];
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
            }
        }
    }

    std::unique_ptr<GifFileType, GifCloser> gif_;
    GifColorType background_{0, 0, 0};
    int next_ = 0;
    int dispose_ = DISPOSAL_UNSPECIFIED;
    GifImageDesc disposed_{};
    std::vector<std::uint8_t> saved_;
};

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* dec) const { WebPAnimDecoderDelete(dec); }
};

// libwebp composes the frames; a pixel not fully opaque is shown over black.
class WebpAnimation final : public Animation {
public:
    explicit WebpAnimation(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes))
    {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options))
            throw std::runtime_error("libwebp's demuxer does not match its header");
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        const WebPData data{bytes_.data(), bytes_.size()};
        dec_.reset(WebPAnimDecoderNew(&data, &options));
        WebPAnimInfo info;
        if (!dec_ || !WebPAnimDecoderGetInfo(dec_.get(), &info))
            throw std::runtime_error("libwebp cannot read it");
        if (info.frame_count < 1)
            throw std::runtime_error("no frames");
        SetSize(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height));
        frames_ = static_cast<int>(info.frame_count);
        const WebPDemuxer* demux = WebPAnimDecoderGetDemuxer(dec_.get());
        WebPIterator it;
        if (WebPDemuxGetFrame(demux, 1, &it)) {
            do
                duration_us_ += std::int64_t{it.duration} * 1000;
            while (WebPDemuxNextFrame(&it));
            WebPDemuxReleaseIterator(&it);
        }
    }

    void Advance() override
    {
        if (!next_start_us_)
            return;
        std::uint8_t* rgba = nullptr;
        int end_ms = 0;
        // The timestamp given with a frame is when it ends.
        if (!WebPAnimDecoderGetNext(dec_.get(), &rgba, &end_ms))
            throw std::runtime_error("libwebp cannot decode a frame");
        const std::size_t pixels = canvas_.size() / 3;
        for (std::size_t i = 0; i < pixels; ++i) {
            const unsigned alpha = rgba[4 * i + 3];
            for (int c = 0; c < 3; ++c)
                canvas_[3 * i + c] = static_cast<std::uint8_t>((rgba[4 * i + c] * alpha + 127) / 255);
        }
        next_start_us_ = std::int64_t{end_ms} * 1000;
        if (!WebPAnimDecoderHasMoreFrames(dec_.get()))
            next_start_us_.reset();
    }

private:
    std::vector<std::uint8_t> bytes_;  // the decoder reads from it to the end
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> dec_;
};

std::vector<std::uint8_t> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("cannot open ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<Animation> Open(const char* path)
{
    std::vector<std::uint8_t> bytes = ReadFile(path);
    if (bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0)
        return std::make_unique<GifAnimation>(path);
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
        return std::make_unique<WebpAnimation>(std::move(bytes));
    throw std::runtime_error(std::string(path) + " is neither a GIF nor a WebP");
}

// One binary PPM with maxval 255 into rgb, whose buffer is kept from frame
// to frame.
class PpmReader {
public:
    void Read(const char* path, int width, int height, std::vector<std::uint8_t>& rgb)
    {
        std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(path, "rb"), &std::fclose);
        if (!f)
            throw std::runtime_error(std::string("cannot open ") + path);
        if (std::fgetc(f.get()) != 'P' || std::fgetc(f.get()) != '6')
            throw std::runtime_error(std::string(path) + " is not a binary PPM");
        const int w = Number(f.get(), path), h = Number(f.get(), path), maxval = Number(f.get(), path);
        if (maxval != 255)
            throw std::runtime_error(std::string(path) + ": only maxval 255 is read");
        if (w != width || h != height)
            throw std::runtime_error(std::string(path) + " is " + std::to_string(w) + "x" + std::to_string(h) +
                                     ", the animation " + std::to_string(width) + "x" + std::to_string(height));
        rgb.resize(3 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        if (std::fread(rgb.data(), 1, rgb.size(), f.get()) != rgb.size())
            throw std::runtime_error(std::string(path) + " is cut short");
    }

private:
    // A header number, after white space and comments; the single white
    // space character after the last one ends the header.
    static int Number(std::FILE* f, const char* path)
    {
        int c = std::fgetc(f);
        while (c == '#' || (c != EOF && std::isspace(c))) {
            if (c == '#')
                while (c != '\n' && c != EOF)
                    c = std::fgetc(f);
            c = std::fgetc(f);
        }
        long value = 0;
        bool digits = false;
        for (; c >= '0' && c <= '9' && value < 1000000; c = std::fgetc(f), digits = true)
            value = value * 10 + (c - '0');
        if (!digits || c == EOF || !std::isspace(c))
            throw std::runtime_error(std::string(path) + " has a bad PPM header");
        return static_cast<int>(value);
    }
};

int Run(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: anim_psnr FPS ANIMATION.gif|.webp REF-0001.ppm REF-0002.ppm ...\n");
        return 2;
    }
    char* end = nullptr;
    const long fps = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || fps < 1 || fps > 1000)
        throw std::runtime_error(std::string("bad frame rate ") + argv[1]);
    const std::unique_ptr<Animation> anim = Open(argv[2]);
    const int refs = argc - 3;
    PpmReader reader;
    std::vector<std::uint8_t> ref;
    std::uint64_t squared = 0;
    for (int i = 0; i < refs; ++i) {
        reader.Read(argv[3 + i], anim->Width(), anim->Height(), ref);
        // Every frame that starts by the middle of reference frame i,
        // (2i + 1) / (2 FPS) seconds, goes on the canvas; the first starts at 0.
        while (anim->NextStartUs() && *anim->NextStartUs() * 2 * fps <= (2 * std::int64_t{i} + 1) * kMicros)
            anim->Advance();
        const std::vector<std::uint8_t>& shown = anim->Canvas();
        std::uint64_t frame = 0;
        for (std::size_t k = 0; k < ref.size(); ++k) {
            const int d = int{shown[k]} - int{ref[k]};
            frame += static_cast<std::uint64_t>(d * d);
        }
        squared += frame;
    }
    const double seconds = static_cast<double>(anim->DurationUs()) / kMicros;
    const double ref_seconds = static_cast<double>(refs) / static_cast<double>(fps);
    std::fprintf(stderr, "%s: %d frames, %.3f s (references: %d frames, %.3f s)\n", argv[2], anim->FrameCount(), seconds,
        refs, ref_seconds);
    if (std::abs(seconds - ref_seconds) > 1.0 / static_cast<double>(fps))
        std::fprintf(stderr, "%s: its duration is more than a frame off the references'\n", argv[2]);
    if (squared == 0) {
        std::printf("inf\n");
        return 0;
    }
    const double samples = 3.0 * anim->Width() * anim->Height() * refs;
    std::printf("%.3f\n", 10.0 * std::log10(255.0 * 255.0 * samples / static_cast<double>(squared)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "anim_psnr: %s\n", e.what());
        return 1;
    }
}
