#pragma once
// The real outputs of a capture: the JPEG, GIF, BMP and PNG writers and the clipboard.
#include "capture/CaptureHost.h"

namespace lv {

class TCaptureFileWriter final : public ICaptureWriter {
public:
    void writeJpeg(const Bitmap& capture, int quality, const QString& path) override;
    void writeGif(Bitmap& capture, int paletteIndex, const QString& path) override;
    void writeBmp(Bitmap& capture, const QString& path) override;
    void writePng(const Bitmap& capture, const QString& path) override;
    void copyToClipboard(const Bitmap& capture) override;
};

} // namespace lv
