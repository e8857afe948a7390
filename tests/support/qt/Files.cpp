/*
 * Reads and writes whole files for Qt tests. Reading and writing raise std::runtime_error on
 * failure, while Touch records a test failure and carries on, still returning the path so that it
 * can be used inside an expression.
 */
#include "Files.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace lv::test {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The flush pushes out Qt's buffer, so an error that shows only then, such as a full disk, is
    // still raised.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void WriteScript(const QString& path, const QByteArray& script)
{
    WriteFile(path, script);
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error("cannot make " + path.toStdString() + " executable");
}

QString Touch(const QString& path)
{
    QFile file(path);
    // WriteOnly alone truncates too, so an existing file ends up holding just "x".
    if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
        ADD_FAILURE() << "cannot create " << path.toStdString();
    return path;
}

} // namespace lv::test
