#pragma once
// Error types shared by the encoders and the platform layer. Every failure is
// raised as one of these, carrying a fixed English text; the capture pipeline
// turns the ones of its save step into its own Spanish message.
#include <stdexcept>
#include <string>

namespace lv {

// Base of all errors of our own.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture is not valid for the operation (the graphics layer's invalid-graphic error).
class InvalidGraphic : public Error {
public:
    using Error::Error;
};

// An operation on a picture that is not allowed in its state ("Scan line index out of range").
class InvalidGraphicOperation : public Error {
public:
    using Error::Error;
};

// A memory block could not be had.
class OutOfMemoryError : public Error {
public:
    explicit OutOfMemoryError(const std::string& msg = "Out of memory") : Error(msg) {}
};

// A system resource (a display connection, an image) could not be had.
class OutOfResourcesError : public Error {
public:
    explicit OutOfResourcesError(const std::string& msg = "Out of system resources") : Error(msg) {}
};

// A stream refused an operation: a short write ("Stream write error"), a read or
// seek on a write-only stream ("Invalid stream operation"), a file that cannot be created.
class StreamError : public Error {
public:
    using Error::Error;
};

// A file that was to be made new already has something in its place: a file,
// a directory or a link, dangling or not. Nothing was opened or changed.
class FileExistsError : public StreamError {
public:
    using StreamError::StreamError;
};

inline constexpr const char* kStreamWriteError = "Stream write error";
inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kInvalidStreamOperation = "Invalid stream operation";
inline constexpr const char* kDiskFullError = "No space left on device";

// A file could not be written for want of space: the disk (or the user's
// quota) is full.
class DiskFullError : public StreamError {
public:
    DiskFullError() : StreamError(kDiskFullError) {}
};

} // namespace lv
