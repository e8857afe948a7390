#include "platform/x11/internal/RootBands.h"

#include "platform/Errors.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace lv::xcb {

namespace {

// Bytes of one band. The segment holds two: the server fills one while the
// caller copies the other.
constexpr std::size_t kBandBytes = std::size_t{512} << 10;

bool sharedMemoryTurnedOff()
{
    const char* value = std::getenv("LV_GRAB_WITHOUT_SHM");
    return value != nullptr && *value != '\0';
}

// A server reached through the network cannot see our memory (and a segment
// of the same number on its machine would be another one): only a display on
// a local socket gets the segment.
bool onLocalSocket(xcb_connection_t* conn)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return ::getpeername(xcb_get_file_descriptor(conn), reinterpret_cast<sockaddr*>(&address), &length) == 0
        && address.ss_family == AF_UNIX;
}

// The segment the server writes bands into: attached once for a connection
// and kept for the run. It is marked for removal as soon as the server holds
// it, so it goes away with the last of the two to let go, however the
// program ends; the server lets go when the connection closes.
class Segment {
public:
    Segment() = default;
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;
    ~Segment() { forget(); }

    // Whether `conn` has the segment, setting it up on the first question.
    bool readyFor(xcb_connection_t* conn)
    {
        if (conn != conn_) {
            forget();
            conn_ = conn;
            setUp();
        }
        return memory_ != nullptr;
    }
    // After a refused band: this connection grabs without the segment from now on.
    void giveUp() { forget(); }

    xcb_shm_seg_t id() const { return id_; }
    std::uint8_t* half(int band) { return memory_ + static_cast<std::size_t>(band % 2) * kBandBytes; }
    std::uint32_t offsetOf(int band) const { return static_cast<std::uint32_t>(static_cast<std::size_t>(band % 2) * kBandBytes); }

private:
    void setUp()
    {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(conn_, &xcb_shm_id);
        if (extension == nullptr || extension->present == 0 || !onLocalSocket(conn_))
            return;
        const int shmid = ::shmget(IPC_PRIVATE, 2 * kBandBytes, IPC_CREAT | 0600);
        if (shmid < 0)
            return;
        void* memory = ::shmat(shmid, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) {
            ::shmctl(shmid, IPC_RMID, nullptr);
            return;
        }
        const xcb_shm_seg_t id = xcb_generate_id(conn_);
        const Owned<xcb_generic_error_t> error(
            xcb_request_check(conn_, xcb_shm_attach_checked(conn_, id, static_cast<std::uint32_t>(shmid), 0)));
        ::shmctl(shmid, IPC_RMID, nullptr);
        if (error) {
            ::shmdt(memory);
            return;
        }
        memory_ = static_cast<std::uint8_t*>(memory);
        id_ = id;
    }

    // The server's side goes with the connection, which may be closed by now.
    void forget()
    {
        if (memory_ != nullptr)
            ::shmdt(memory_);
        memory_ = nullptr;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_shm_seg_t id_ = 0;
    std::uint8_t* memory_ = nullptr;
};

Segment& segment()
{
    static Segment kept;
    return kept;
}

[[noreturn]] void refused(const xcb_generic_error_t* error)
{
    throw OutOfResourcesError("Cannot grab the screen: the X server refused the image (error "
        + std::to_string(error != nullptr ? error->error_code : 0) + ")");
}

[[noreturn]] void shortImage()
{
    throw OutOfResourcesError("Cannot grab the screen: the X server sent a short image");
}

} // namespace

bool SharedMemoryGrabs(const Context& x)
{
    return !sharedMemoryTurnedOff() && segment().readyFor(x.conn);
}

void StopSharedMemoryGrabs()
{
    segment().giveUp();
}

RootBands::RootBands(
    const Context& x, int left, int top, int width, int height, std::size_t stride, bool sharedMemory)
    : x_(x), left_(left), top_(top), width_(width), height_(height), stride_(stride)
{
    shared_ = sharedMemory && stride_ <= kBandBytes && SharedMemoryGrabs(x_);
    bandRows_ = static_cast<int>(std::clamp<std::size_t>(kBandBytes / std::max<std::size_t>(stride_, 1), 1,
        static_cast<std::size_t>(std::max(height_, 1))));
    bands_ = (height_ + bandRows_ - 1) / bandRows_;
    if (bands_ > 0)
        send(0);
}

RootBands::~RootBands()
{
    if (waiting_)
        xcb_discard_reply(x_.conn, sequence_);
    std::free(heldReply_);
}

int RootBands::rowsOf(int band) const
{
    return std::min(bandRows_, height_ - band * bandRows_);
}

void RootBands::send(int band)
{
    const auto y = static_cast<std::int16_t>(top_ + band * bandRows_);
    const auto rows = static_cast<std::uint16_t>(rowsOf(band));
    if (shared_) {
        sequence_ = xcb_shm_get_image(x_.conn, x_.root, static_cast<std::int16_t>(left_), y,
            static_cast<std::uint16_t>(width_), rows, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment().id(),
            segment().offsetOf(band))
                        .sequence;
    } else {
        sequence_ = xcb_get_image(x_.conn, XCB_IMAGE_FORMAT_Z_PIXMAP, x_.root, static_cast<std::int16_t>(left_), y,
            static_cast<std::uint16_t>(width_), rows, ~0u)
                        .sequence;
    }
    waiting_ = true;
}

RootBands::Band RootBands::receive(int band)
{
    waiting_ = false;
    const std::size_t needed = stride_ * static_cast<std::size_t>(rowsOf(band));
    xcb_generic_error_t* error = nullptr;
    if (shared_) {
        const Owned<xcb_shm_get_image_reply_t> reply(
            xcb_shm_get_image_reply(x_.conn, xcb_shm_get_image_cookie_t{sequence_}, &error));
        const Owned<xcb_generic_error_t> owned(error);
        if (!reply)
            refused(error);
        if (reply->size < needed)
            shortImage();
        return {segment().half(band), band * bandRows_, rowsOf(band)};
    }
    std::free(heldReply_); // the band before: copied by now
    heldReply_ = nullptr;
    auto* reply = xcb_get_image_reply(x_.conn, xcb_get_image_cookie_t{sequence_}, &error);
    const Owned<xcb_generic_error_t> owned(error);
    if (reply == nullptr)
        refused(error);
    heldReply_ = reply;
    if (static_cast<std::size_t>(xcb_get_image_data_length(reply)) < needed)
        shortImage();
    return {xcb_get_image_data(reply), band * bandRows_, rowsOf(band)};
}

RootBands::Band RootBands::next()
{
    if (nextBand_ >= bands_)
        return {};
    const int band = nextBand_++;
    const Band current = receive(band);
    if (nextBand_ < bands_)
        send(nextBand_);
    return current;
}

} // namespace lv::xcb
