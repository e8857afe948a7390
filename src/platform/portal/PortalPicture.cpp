#include "platform/portal/PortalPicture.h"

#include "desktop/DesktopFailure.h"
#include "platform/UniqueFd.h"

#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv {

namespace {

[[noreturn]] void refused(const std::string& why)
{
    throw DesktopError(DesktopFailure::Refused, "the desktop portal's screenshot " + why);
}

std::string systemError()
{
    return std::strerror(errno);
}

QByteArray readAll(int fd, std::size_t size, const std::string& name)
{
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refused(name + " could not be read: " + systemError());
        if (n == 0)
            break; // shorter than it said: what is there is decoded, and fails if it is not whole
        done += static_cast<std::size_t>(n);
    }
    data.truncate(static_cast<qsizetype>(done));
    return data;
}

// Physical pixels for `logical` desktop units at `scale`.
int physical(int logical, double scale)
{
    return static_cast<int>(std::lround(logical * scale));
}

} // namespace

QByteArray TakePortalFile(const QString& uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile())
        refused("is not in a local file (" + uri.toStdString() + ")");
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    const std::string name = path.toStdString();
    // O_NOFOLLOW and the check on the open file: what is read, and then
    // removed, is the regular file the portal wrote, never what a link points to.
    const UniqueFd file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        refused(name + " could not be opened: " + systemError());
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        refused(name + " could not be read: " + systemError());
    if (!S_ISREG(opened.st_mode))
        refused(name + " is not a regular file");
    const QByteArray data = readAll(file.get(), static_cast<std::size_t>(opened.st_size), name);
    // Removed only while the name still stands for the file that was read.
    struct stat named {};
    if (::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(path.constData());
    return data;
}

QImage DecodePortalPicture(const QByteArray& file)
{
    QImage picture = QImage::fromData(file);
    if (picture.isNull())
        refused("is not a picture this program can read");
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture.convertTo(QImage::Format_RGB32);
    return picture;
}

namespace {

// Where `area` lies in a picture of `screen` at `scale`. Edges are mapped,
// not sizes, so that neighbouring areas meet without a gap at a fractional
// scale.
QRect pictureRect(const QRect& screen, double scale, const QRect& area)
{
    const auto toPicture = [&](QPoint p) {
        return QPoint(physical(p.x() - screen.x(), scale), physical(p.y() - screen.y(), scale));
    };
    const QPoint topLeft = toPicture(area.topLeft());
    const QPoint end = toPicture(area.topLeft() + QPoint(area.width(), area.height()));
    return QRect(topLeft, end - QPoint(1, 1));
}

} // namespace

double PictureScale(QSize picture, const QRect& screen)
{
    if (screen.isEmpty() || picture.isEmpty())
        refused("cannot be placed: the desktop's layout is unknown");
    const double scale = static_cast<double>(picture.width()) / screen.width();
    if (scale < 1.0 || std::abs(picture.height() - screen.height() * scale) > 1.0)
        refused("is " + std::to_string(picture.width()) + "x" + std::to_string(picture.height())
            + " pixels, which is no scale of the " + std::to_string(screen.width()) + "x"
            + std::to_string(screen.height()) + " desktop");
    return scale;
}

QSize AreaPictureSize(QSize picture, const QRect& screen, const QRect& area)
{
    const double scale = PictureScale(picture, screen);
    return area.isEmpty() ? QSize() : pictureRect(screen, scale, area).size();
}

void CropInto(const QImage& desktop, const QRect& screen, const QRect& area, Bitmap& target)
{
    const QRect wanted = pictureRect(screen, PictureScale(desktop.size(), screen), area);
    if (target.width() != wanted.width() || target.height() != wanted.height() || BitsPerPixel(target.pixelFormat()) != 32)
        refused("does not fit the frame it was to be written into");
    const QRect shown = wanted & desktop.rect();
    if (shown != wanted) // white off the screen
        for (int y = 0; y < target.height(); ++y)
            std::memset(target.row(y), 0xFF, static_cast<std::size_t>(target.width()) * 4);
    const auto bytes = static_cast<std::size_t>(shown.width()) * 4;
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        const std::uint8_t* from = desktop.constScanLine(y) + static_cast<std::size_t>(shown.left()) * 4;
        std::uint8_t* to = target.row(y - wanted.top()) + static_cast<std::size_t>(shown.left() - wanted.left()) * 4;
        std::memcpy(to, from, bytes);
        for (std::size_t x = 3; x < bytes; x += 4)
            to[x] = 0; // as a grab of the screen has it: no alpha
    }
}

Bitmap CropToArea(const QImage& desktop, const QRect& screen, const QRect& area)
{
    const QSize size = AreaPictureSize(desktop.size(), screen, area);
    if (size.isEmpty())
        return {};
    Bitmap picture = Bitmap::ForOverwrite(size.width(), size.height(), PixelFormat::Bits32, true);
    CropInto(desktop, screen, area, picture);
    return picture;
}

} // namespace lv
