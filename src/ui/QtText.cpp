#include "ui/QtText.h"

#include "dataset/Cp932.h"

namespace zv::ui {

QString fromCp932(std::string_view cp932) {
    return QString::fromStdString(zv::fromCp932(cp932));
}

std::string toCp932(const QString& text) {
    return zv::toCp932(text.toStdString());
}

} // namespace zv::ui
