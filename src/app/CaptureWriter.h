#pragma once
// The real outputs of a capture: the JPEG, GIF and BMP writers and the clipboard.
#include "app/CaptureHost.h"
#include "gif/GIFTypes.h"

#include <optional>

namespace lv {

// The reduction a GIF capture uses for an item index of the palette list;
// nothing for an index outside the list, so the document keeps its default.
std::optional<gif::TColorReduction> gifReductionForPaletteIndex(int index);

class TCaptureFileWriter final : public ICaptureWriter {
public:
    void writeJpeg(const Bitmap& capture, int quality, const QString& path) override;
    void writeGif(Bitmap& capture, int paletteIndex, const QString& path) override;
    void writeBmp(Bitmap& capture, const QString& path) override;
    void copyToClipboard(const Bitmap& capture) override;
};

} // namespace lv
