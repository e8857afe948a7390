#pragma once
// Whole files through Qt, for the tests that hold paths as QStrings.
// readFile and writeFile raise std::runtime_error naming the path when the
// file cannot be read or written.
#include <QByteArray>
#include <QString>

namespace lv::test {

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// A shell script only its owner may read, change and run, e.g. a stand-in
// for a desktop program put first on PATH.
void writeScript(const QString& path, const QByteArray& script);
// Makes sure a small file is there and returns its path. Safe in callbacks
// of the event loop: a failure is added to the test, nothing is thrown.
QString touch(const QString& path);

} // namespace lv::test
