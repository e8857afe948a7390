#include "capture/CaptureFileName.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <climits>
#include <utility>
#include <unistd.h>

namespace lv {

std::size_t FileNameLimit(const QString& folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{NAME_MAX};
}

TCaptureFileNames::TCaptureFileNames(QString folder, QString extension, QString title, Expand expand,
    std::size_t limit)
    : folder_(std::move(folder)), extension_(std::move(extension)), title_(std::move(title)),
      expand_(std::move(expand)), limit_(limit)
{
    // Cut only where a reader sees a new character begin: never inside a
    // surrogate pair (its UTF-8 would be broken) nor between a letter and
    // its accent.
    cuts_.push_back(title_.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title_);
    finder.toEnd();
    for (qsizetype at = finder.toPreviousBoundary(); at > 0; at = finder.toPreviousBoundary())
        cuts_.push_back(at);
    if (cuts_.back() != 0)
        cuts_.push_back(0);
}

QString TCaptureFileNames::next()
{
    if (started_) {
        ++number_;
        suffix_ += QStringLiteral(" [") + QString::number(number_) + QLatin1Char(']');
    }
    started_ = true;
    for (;;) {
        const QString name = fitted() + suffix_;
        // Whatever stands there takes the name: a file, a directory, a link
        // (a dangling one too).
        const QFileInfo there(folder_ + name + extension_);
        if (!there.exists() && !there.isSymLink())
            return name;
        ++number_;
        suffix_ += QStringLiteral(" [") + QString::number(number_) + QLatin1Char(']');
    }
}

QString TCaptureFileNames::fitted()
{
    // The suffix only grows, so a title cut that did not fit never fits later.
    for (; cut_ < cuts_.size(); ++cut_) {
        if (expandedCut_ != cut_) {
            expanded_ = expand_(title_.left(cuts_[cut_]));
            expandedCut_ = cut_;
        }
        if (fits(expanded_ + suffix_))
            return expanded_;
    }
    throw NameTooLongError();
}

bool TCaptureFileNames::fits(const QString& name) const
{
    return static_cast<std::size_t>(QFile::encodeName(name + extension_).size()) <= limit_;
}

} // namespace lv
