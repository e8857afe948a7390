#pragma once
// grim, run as a helper process: it reads the screen of a wlroots compositor
// (wlr-screencopy) with no question asked of the user.
#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace lv {

inline constexpr const char* kGrimProgram = "grim";

// Whether grim is on PATH.
bool GrimInstalled();
// grim's path; raises DesktopError(Refused) saying so when it is not on PATH.
QString RequireGrim();

struct GrimRequest {
    QRect area;                  // desktop (logical) coordinates
    bool pointer = false;        // -c: the pointer drawn in
    std::optional<double> scale; // -s: pixels per logical pixel; unset, grim takes the outputs' own
};

// The arguments of grim for `request`, writing a PPM to standard output.
QStringList GrimArguments(const GrimRequest& request);

// Runs grim for `request` and returns what it wrote. Raises
// DesktopError(Refused) with grim's own message when grim is missing, fails
// or takes too long.
QByteArray RunGrim(const GrimRequest& request);

} // namespace lv
