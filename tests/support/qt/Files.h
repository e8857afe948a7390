#pragma once
// Whole files through Qt, for the tests that hold paths as QStrings.
// ReadFile and WriteFile raise std::runtime_error naming the path when the
// file cannot be read or written.
#include <QByteArray>
#include <QString>

namespace lv::test {

QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);
// A shell script only its owner may read, change and run, e.g. a stand-in
// for a desktop program put first on PATH.
void WriteScript(const QString& path, const QByteArray& script);
// Makes sure a small file is there and returns its path. Safe in callbacks
// of the event loop: a failure is added to the test, nothing is thrown.
QString Touch(const QString& path);

} // namespace lv::test
