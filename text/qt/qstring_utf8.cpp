/*
 * Converts between std::string and QString by explicit byte counts, so an embedded NUL does not
 * end the text.
 */
#include "text/qt/qstring_utf8.h"

#include <QByteArray>
#include <QByteArrayView>

namespace mw {

QString ToQ(std::string_view str) {
  return QString::fromUtf8(QByteArrayView(str.data(), static_cast<qsizetype>(str.size())));
}

std::string FromQ(const QString& str) {
  const QByteArray utf8 = str.toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

}  // namespace mw
