#pragma once
// The localised string store: the XML string database (resource 221, or a
// database file), the language state and LoadLocalisedString, through which
// every user-interface text is fetched by string resource number or by key.
//
// Texts are UTF-8 throughout. The store is closed until the first
// SetLanguage; while it is closed every text is its key.
//
// Threads: LookupText and LoadLocalisedString may be called from any thread
// (user interface, guide, run worker); each lookup holds the store's lock.
// Open, Close and SetLanguage take the same lock, so they never overlap a
// lookup, but they belong to the user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "resources/string_table.h"

namespace mw {

// ---------------------------------------------------------------------------
// Language table. Codes are compared without regard to case; a code that is
// not in the table counts as English.
inline constexpr uint16_t kLangIdEnglish = 1033;  // English, United States
inline constexpr uint16_t kLangIdGerman = 1031;   // German, Germany
uint16_t LanguageIdentifier(std::string_view strCode);

// ---------------------------------------------------------------------------
// CXMLDBase: the parsed string database and the current language.
class CXMLDBase {
 public:
  CXMLDBase();
  ~CXMLDBase();
  CXMLDBase(const CXMLDBase&) = delete;
  CXMLDBase& operator=(const CXMLDBase&) = delete;

  // Where Open reads from: a compiled-in resource of type "XML" (the default
  // is res::IDR_STRINGDATABASE) or a database file.
  void SetSourceResource(int nResource = res::IDR_STRINGDATABASE);
  void SetSourceFile(const std::string& strPath);
  // Text that names the source: the resource number ("221") or the path.
  std::string SourceName() const;
  bool IsFromResource() const;

  // Parses the database named by the source (closing an open one first);
  // true on success. A missing resource or file returns false silently; a
  // parse error is reported to the message sink in the form
  // "XML-Parserfehler 0x%x : %s\n in der Datei [%s], Zeile [%d], Position [%d] %s".
  bool Open();
  // Parses the given bytes (UTF-8, optionally with a byte order mark) as the
  // database; strSourceName names them in a parse error message.
  bool OpenBytes(std::string_view bytes, const std::string& strSourceName);
  // Releases the parsed document; false when none was open.
  bool Close();
  bool IsOpen() const;

  // Sets strText to the translation of strKey in strLanguage (a three-letter
  // code compared without regard to case). Returns true when at least one
  // <Strings> element with that <ID> and with child nodes exists, even when
  // none of them is the language; strText is then the trimmed text of the
  // last matching child of the last matching element, or unchanged when no
  // child matched. Returns false (text unchanged) when nothing matches or
  // the store is closed. The key is bound as a query variable, so quotes and
  // brackets in a key cannot change the query.
  bool LookupText(const std::string& strKey, std::string& strText,
                  std::string_view strLanguage) const;
  // The same in the current language.
  bool LookupText(const std::string& strKey, std::string& strText) const;

  // The store's part of a language switch: closes the document, records the
  // code and its language identifier, reopens the source (the compiled-in
  // database unless SetSourceFile chose a file) and looks up IDS_LANGUAGE.
  // Returns true when the code differs (exactly) from the previous one, i.e.
  // when every window that shows text must reload its texts.
  bool SetLanguage(const std::string& strCode);
  // The code given to the last SetLanguage ("eng" before the first), and
  // its language identifier from the table.
  std::string LanguageCode() const;
  uint16_t LanguageId() const;

  // Where messages of the store go (parse errors, query errors). The
  // default writes them to standard error; the application shows them in a
  // message box. The sink is called without the store's lock held.
  using MessageSink = std::function<void(const std::string& strMessage)>;
  void SetMessageSink(MessageSink sink);

 private:
  struct SImpl;
  std::unique_ptr<SImpl> m_pImpl;
  mutable std::mutex m_mutex;  // serialises queries, Open, Close and SetLanguage
};

// The process-wide store (the application object's member in the desktop
// program; meshwright-cli opens it with its --lang).
CXMLDBase& StringStore();

// ---------------------------------------------------------------------------
// Raw string resource: the table text of nId. Returns 0 (text empty) when the
// number has no string, non-zero otherwise.
int LoadStringResource(int nId, std::string& strText);

// The text of string resource nId in the current language: the resource text
// is looked up as a key (a plain text or a key without translation stays as
// it is); the two-character sequences "\n" and "\r" become line feed and
// carriage return; if the text then holds a line feed but no carriage
// return, every line feed becomes carriage return + line feed. Returns the
// result of loading the resource (0 when the number has no string, the text
// then being empty), not whether a translation was found.
int LoadLocalisedString(std::string& strText, int nResourceId);
std::string LoadLocalisedString(int nResourceId);
// The same for a key given directly: the key itself when it has no
// translation in the current language.
std::string LoadLocalisedString(const std::string& strKey);

// The "\n"/"\r" conversion and the carriage-return rule on their own.
std::string ConvertLineBreaks(std::string strText);

// ---------------------------------------------------------------------------
// printf-style formatting of database formats, without the hazards of
// passing a translated format to printf: every conversion takes the next
// argument and converts it to the kind the conversion asks for, missing
// arguments give nothing, and extra arguments are ignored.
//
// Understood: %% and conversions d i u x X o c s f F e E g G with flags
// "-+ #0", a width, a precision (".N") and the length modifiers h hh l ll z j
// t L (a '*' width or precision is read as absent). Anything else after a
// '%' is copied unchanged. The positional markers "%1" … "%9" of framework
// prompts are replaced by the argument with that position (1-based).
class CFormatArg {
 public:
  template <class T>
  requires std::is_integral_v<T> CFormatArg(T n)
      : m_value(static_cast<long long>(n)) {}  // NOLINT(implicit)
  template <class T>
  requires std::is_floating_point_v<T> CFormatArg(T d)
      : m_value(static_cast<double>(d)) {}                               // NOLINT(implicit)
  CFormatArg(const char* psz) : m_value(std::string(psz ? psz : "")) {}  // NOLINT
  CFormatArg(std::string str) : m_value(std::move(str)) {}               // NOLINT
  CFormatArg(std::string_view str) : m_value(std::string(str)) {}        // NOLINT

  long long AsInteger() const;
  double AsDouble() const;
  std::string AsText() const;

 private:
  std::variant<long long, double, std::string> m_value;
};

std::string FormatText(std::string_view strFormat, const std::vector<CFormatArg>& aArgs);

// FormatLocalised(IDS_ERRORMINMAX, 1, 10) or FormatLocalised("IDS_ERRORMINMAX", 1, 10):
// the localised text of the number or key, formatted with the arguments.
template <class... Args>
std::string FormatLocalised(int nResourceId, Args&&... args) {
  return FormatText(LoadLocalisedString(nResourceId), {CFormatArg(std::forward<Args>(args))...});
}
template <class... Args>
std::string FormatLocalised(const std::string& strKey, Args&&... args) {
  return FormatText(LoadLocalisedString(strKey), {CFormatArg(std::forward<Args>(args))...});
}
template <class... Args>
std::string FormatLocalised(const char* pszKey, Args&&... args) {
  return FormatLocalised(std::string(pszKey), std::forward<Args>(args)...);
}

// A number inside a text that the planner reads, in the form of the current
// language: German writes the decimal comma ("52,52", "-0,5"), English the
// point; no digit grouping and no other change, whatever the process's
// locale. The shortest exact form, or nDecimals digits after the comma.
// Files and machine output take FormatNumber / FormatFixed instead.
std::string LocalisedNumber(double d);
std::string LocalisedFixed(double d, int nDecimals);

}  // namespace mw
