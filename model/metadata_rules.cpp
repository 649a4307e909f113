/*
 * Converts metadata values between their stored text and the parts shown in a form, and tests
 * single values. The split functions work on views into the caller's text and copy the parts into
 * strings only for the result, so nothing returned depends on the input staying alive. Malformed
 * values give empty or default parts instead of errors.
 */
#include "model/metadata_rules.h"

namespace mw {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

}  // namespace

// Only the first comma splits: "Doe, Jane, Ann" gives "Doe" and "Jane, Ann".
SMetaName SplitMetaName(std::string_view strValue) {
  const size_t nComma = strValue.find(',');
  if (nComma == std::string_view::npos) return {};
  return {std::string(TrimBlanks(strValue.substr(0, nComma))),
          std::string(TrimBlanks(strValue.substr(nComma + 1)))};
}

std::string JoinMetaName(const SMetaName& name) {
  return name.m_strSurname + "," + name.m_strFirstName;
}

SMetaAddress SplitMetaAddress(std::string_view strValue) {
  const size_t nFirst = strValue.find(';');
  if (nFirst == std::string_view::npos) return {};
  SMetaAddress address;
  address.m_strStreet = std::string(strValue.substr(0, nFirst));
  const std::string_view rest = strValue.substr(nFirst + 1);
  const size_t nSecond = rest.find(';');
  if (nSecond == std::string_view::npos) {
    address.m_strTown = std::string(rest);
  } else {
    address.m_strPostcode = std::string(rest.substr(0, nSecond));
    address.m_strTown = std::string(rest.substr(nSecond + 1));
  }
  return address;
}

// Both separators are written even for empty parts, so "A;B", split into street and town, is
// joined as "A;;B".
std::string JoinMetaAddress(const SMetaAddress& address) {
  return address.m_strStreet + ";" + address.m_strPostcode + ";" + address.m_strTown;
}

std::vector<SMetaContact> SplitMetaContacts(std::string_view strValue) {
  std::vector<std::string_view> aPieces;
  std::string_view rest = strValue;
  // Each pass takes the text before the next ";" and drops it with its separator. An empty piece
  // between two separators is kept, and later becomes a "Mobile" row with an empty value.
  for (size_t nSep; (nSep = rest.find(';')) != std::string_view::npos;
       rest.remove_prefix(nSep + 1)) {
    aPieces.push_back(TrimBlanks(rest.substr(0, nSep)));
  }
  if (!rest.empty()) aPieces.push_back(rest);
  std::vector<SMetaContact> aContacts;
  aContacts.reserve(aPieces.size());
  // Walking backwards reverses the stored order, while JoinMetaContacts keeps the order it is
  // given: "a:1;b:2" split and joined again reads "b:2;a:1".
  for (auto it = aPieces.rbegin(); it != aPieces.rend(); ++it) {
    const std::string_view piece = *it;
    if (const size_t nColon = piece.find(':'); nColon != std::string_view::npos) {
      aContacts.push_back(
          {std::string(piece.substr(0, nColon)), std::string(piece.substr(nColon + 1))});
    } else {
      aContacts.push_back(
          {piece.find('@') != std::string_view::npos ? "Email" : "Mobile", std::string(piece)});
    }
  }
  return aContacts;
}

std::string JoinMetaContacts(const std::vector<SMetaContact>& aContacts) {
  std::string out;
  for (size_t i = 0; i < aContacts.size(); ++i) {
    if (i > 0) out += ';';
    out += aContacts[i].m_strLabel;
    out += ':';
    out += aContacts[i].m_strValue;
  }
  return out;
}

// Looks for a non-zero digit instead of computing the number, so a long run of digits cannot
// overflow. " +007" is true at the 7; "0x5" stops at the x and is false.
bool IsMetaActive(std::string_view strValue) {
  size_t i = 0;
  while (i < strValue.size() &&
         (strValue[i] == ' ' || (strValue[i] >= '\t' && strValue[i] <= '\r')))
    ++i;
  if (i < strValue.size() && (strValue[i] == '+' || strValue[i] == '-')) ++i;
  for (; i < strValue.size() && strValue[i] >= '0' && strValue[i] <= '9'; ++i) {
    if (strValue[i] != '0') return true;
  }
  return false;
}

bool IsMetaNameFormat(std::string_view strText) {
  return strText.find(',') != std::string_view::npos;
}

bool IsDigitsOnly(std::string_view strText) {
  for (char c : strText) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace mw
