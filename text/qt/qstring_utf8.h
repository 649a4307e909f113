#pragma once
// The one conversion between the system's UTF-8 text (std::string) and Qt's
// strings, for every library that uses Qt. Text is UTF-8 in memory; Qt holds
// UTF-16.
//
// File names take the same way: Qt 6 on Linux converts every file name as
// UTF-8 (QFile::encodeName and the local 8-bit codec are UTF-8 whatever the
// locale), so a name whose bytes are not UTF-8 cannot be carried through a
// QString; its stray bytes come back as U+FFFD.
#include <QString>
#include <string>
#include <string_view>

namespace mw {

// UTF-8 bytes as a QString; each byte that is not part of valid UTF-8
// becomes U+FFFD. Embedded NUL bytes are kept.
QString ToQ(std::string_view str);
// A QString as UTF-8 bytes; a lone surrogate becomes "?".
std::string FromQ(const QString& str);

}  // namespace mw
