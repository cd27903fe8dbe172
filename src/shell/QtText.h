#pragma once
// Conversions between the program's UTF-8 std::string and Qt's QString.
// QString lives only in the window layer; everything below speaks UTF-8.

#include <QString>
#include <string>

inline QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
