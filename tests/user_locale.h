#pragma once
// A test's stretch under a user's locale: the C library's and the C++ global
// locale both set to it, as a program does that takes the planner's
// settings; restored when the object goes.
#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace mw::test {

class CUserLocale {
 public:
  explicit CUserLocale(const char* pszName) : m_strOldC(std::setlocale(LC_ALL, nullptr)) {
    try {
      m_oldCpp = std::locale::global(std::locale(pszName));
      m_bOk = std::setlocale(LC_ALL, pszName) != nullptr;
    } catch (const std::runtime_error&) {
      m_bOk = false;
    }
  }
  ~CUserLocale() {
    std::locale::global(m_oldCpp);
    std::setlocale(LC_ALL, m_strOldC.c_str());
  }
  CUserLocale(const CUserLocale&) = delete;
  CUserLocale& operator=(const CUserLocale&) = delete;
  // False when the locale is not installed (scripts/install-deps.sh makes it).
  bool Ok() const { return m_bOk; }

 private:
  std::string m_strOldC;
  std::locale m_oldCpp;
  bool m_bOk = false;
};

// The locales whose files must not differ: a decimal comma (German), the
// dotted and dotless i (Turkish), and the two with a decimal point.
inline constexpr const char* kUserLocales[] = {"C", "de_DE.UTF-8", "tr_TR.UTF-8", "en_US.UTF-8"};

}  // namespace mw::test
