#pragma once
// The picture a Screenshot portal call leaves in a file: taken out of the
// file (which goes, so that captures leave nothing behind), and the part of it
// that shows an area of the desktop.
#include "platform/Bitmap.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace lv {

// The bytes of the file `uri` (a file:// URI) names, and the file removed.
// Only a regular file is read and removed (a symbolic link, a folder or a
// device is left alone). Raises DesktopError(Refused) when the URI names no
// such file or it cannot be read.
QByteArray TakePortalFile(const QString& uri);

// The picture in `file` (PNG, or another format Qt reads), in 32-bit colour.
// Raises DesktopError(Refused) when it is no picture.
QImage DecodePortalPicture(const QByteArray& file);

// The part of `desktop` (a picture of the whole of `screen`, the desktop's
// logical layout, in physical pixels) that shows `area`, in desktop
// coordinates: a 32-bit device-dependent bitmap of `area` times the
// picture's scale, with the parts off the screen white. Raises
// DesktopError(Refused) when the picture's size is no scale of the screen's.
Bitmap CropToArea(const QImage& desktop, const QRect& screen, const QRect& area);

// The same, written into `target`, a 32-bit bitmap of AreaPictureSize()
// whose every byte is overwritten (a recording's frame, used again and
// again). Raises DesktopError(Refused) as CropToArea does, and when `target`
// has another size.
void CropInto(const QImage& desktop, const QRect& screen, const QRect& area, Bitmap& target);

// The size of the part of a `picture`-sized picture of `screen` that shows
// `area`; and the picture's scale (physical pixels for each logical one).
// Both raise DesktopError(Refused) when the picture is no scale of the screen.
QSize AreaPictureSize(QSize picture, const QRect& screen, const QRect& area);
double PictureScale(QSize picture, const QRect& screen);

} // namespace lv
