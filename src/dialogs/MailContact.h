#pragma once
// The about box's contact: the maintainer the build was made with
// (LV_PACKAGE_MAINTAINER, the Debian package's Maintainer field too).
#include <QString>

namespace lv {

struct TMailContact {
    QString text;     // what the about box shows
    QString address;  // where its mail link goes; empty: no link
};

// From a maintainer text, "Name <address>" or a bare address. A text without
// a usable address is shown as it is, without a link; an empty one shows nothing.
TMailContact MailContactFrom(const QString& maintainer);

// The maintainer this build was configured with; empty when none was given.
QString BuildMaintainer();

} // namespace lv
