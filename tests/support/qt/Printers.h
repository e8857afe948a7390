#pragma once
// Qt values as gtest prints them in failure messages.
#include <QRect>

#include <ostream>

inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
