#pragma once
// The one error type of the GIF encoder and the encoder's fixed messages.
#include "platform/Errors.h"

#include <string>

namespace lv::gif {

// Every failure the encoder detects itself is one of these; platform failures
// (memory, files, streams) keep their own types.
class GIFException : public lv::InvalidGraphic {
public:
    using lv::InvalidGraphic::InvalidGraphic;
};

[[noreturn]] inline void RaiseGIFError(const std::string& message)
{
    throw GIFException(message);
}

// The encoder's string table.
inline constexpr const char* sUnsupportedPixelFormat = "Unsupported PixelFormat";
inline constexpr const char* sInvalidImageDimensions = "Invalid image dimensions";
inline constexpr const char* sImageHasNoDIB = "Image has no DIB";
inline constexpr const char* sDIBOutOfMemory = "Failed to allocate memory for GIF DIB"; // raised as OutOfMemoryError
inline constexpr const char* sInvalidReductionBits = "Reduction bits must be 1 to 8";
inline constexpr const char* sInvalidColorLimit = "Invalid color limit";
inline constexpr const char* sInvalidTreeDepth = "Invalid octree depth";
inline constexpr const char* sColorTableOverflow = "Color table overflow";
inline constexpr const char* sColorNotInTable = "Color not in color table";
inline constexpr const char* sUnsupportedVersion = "Unsupported GIF version";
inline constexpr const char* sImageWidthTooSmall = "Image width too small for contained frames";
inline constexpr const char* sImageHeightTooSmall = "Image height too small for contained frames";
inline constexpr const char* sImageExceedsScreen = "Image exceeds Logical Screen size";

} // namespace lv::gif
