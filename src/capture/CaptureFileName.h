#pragma once
// The file name a capture takes in the captures folder: the name pattern's
// result, made unique there (X, X [2], X [2] [3]...) and kept within the file
// system's limit on the length of one name.
#include "platform/Errors.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

namespace lv {

inline constexpr const char* kNameTooLongText =
    "La imagen no se pudo guardar porque el nombre del archivo sería demasiado largo. Acorta el formato del nombre "
    "de los archivos.";

// Even with the window title left out, the name would not fit (kNameTooLongText).
class NameTooLongError : public Error {
public:
    NameTooLongError() : Error(kNameTooLongText) {}
};

// The longest name, in bytes, that the file system holding `folder` takes
// (NAME_MAX when it cannot be asked).
std::size_t FileNameLimit(const QString& folder);

// Hands out the names one capture may take, each without folder and extension.
class TCaptureFileNames {
public:
    // The pattern's result for a window title; the same title must give the
    // same result on every call.
    using Expand = std::function<QString(const QString& title)>;

    // `folder` ends with "/". `limit` is the longest name in bytes, counted
    // as the file system gets it (QFile::encodeName), extension included.
    TCaptureFileNames(QString folder, QString extension, QString title, Expand expand, std::size_t limit);

    // The next name that nothing in the folder holds (a file, a directory, a
    // link, dangling or not): X on the first call, then X [2], X [2] [3]... each call
    // going on past the name it gave before. A name that would be longer than
    // the limit gets the title cut short, between two characters, until it
    // fits. Raises NameTooLongError when it does not fit even without the
    // title (a suffix that grew long counts as well).
    QString next();

private:
    // The pattern's result with the longest title that fits beside the suffix.
    QString fitted();
    bool fits(const QString& name) const;

    QString folder_;
    QString extension_;
    QString title_;
    Expand expand_;
    std::size_t limit_;
    std::vector<qsizetype> cuts_; // where the title may end, longest first
    std::size_t cut_ = 0;         // index into cuts_; only grows as the suffix does
    QString expanded_;            // the pattern's result for the cut at expandedCut_
    std::size_t expandedCut_ = static_cast<std::size_t>(-1);
    QString suffix_;
    int number_ = 1;
    bool started_ = false;
};

} // namespace lv
