/*
 * Converts the core's CP932 bytes to and from QString through std::string, which QString reads and
 * writes as UTF-8, and paths through the file system's local encoding.
 */
#include "ui/QtText.h"

#include "dataset/Cp932.h"

#include <QFile>

namespace zv::ui {

QString fromCp932(std::string_view cp932) {
    return QString::fromStdString(zv::fromCp932(cp932));
}

std::string toCp932(const QString& text) {
    return zv::toCp932(text.toStdString());
}

std::string toPathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString fromPathBytes(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace zv::ui
