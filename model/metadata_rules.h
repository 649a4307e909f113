#pragma once
// How the fields of a node's metadata record are split into the form's
// fields and joined back, and the checks the form and the grid make on
// them. Text is UTF-8; no rule here depends on the user interface.
#include <string>
#include <string_view>
#include <vector>

namespace mw {

// Key "155": surname "," first name. Split at the first ",", both parts
// trimmed of blanks; a value without "," gives two empty parts.
struct SMetaName {
  std::string m_strSurname;
  std::string m_strFirstName;
  bool operator==(const SMetaName&) const = default;
};
SMetaName SplitMetaName(std::string_view strValue);
// surname + "," + first name, nothing trimmed or added ("," for two empty
// parts).
std::string JoinMetaName(const SMetaName& name);

// Key "157": street ";" postcode ";" town. Without ";" all three parts are
// empty; with one ";" the rest is the town and the postcode stays empty.
// Nothing is trimmed.
struct SMetaAddress {
  std::string m_strStreet;
  std::string m_strPostcode;
  std::string m_strTown;
  bool operator==(const SMetaAddress&) const = default;
};
SMetaAddress SplitMetaAddress(std::string_view strValue);
std::string JoinMetaAddress(const SMetaAddress& address);

// One row of the contact list: a label ("Email", "Mobile" or the planner's
// own) and the address or number.
struct SMetaContact {
  std::string m_strLabel;
  std::string m_strValue;
  bool operator==(const SMetaContact&) const = default;
};
// Key "156" as the form lists it: the ";"-separated pieces (trimmed; the
// text after the last ";" untrimmed and only when not empty) in reverse
// order; a piece with ":" is label and value around its first ":", one
// without is labelled "Email" when it holds "@" and "Mobile" otherwise.
std::vector<SMetaContact> SplitMetaContacts(std::string_view strValue);
// The rows in list order, each label ":" value, joined by ";" (no ";" after
// the last row; empty for no rows).
std::string JoinMetaContacts(const std::vector<SMetaContact>& aContacts);

// Key "159": ticked when the value's leading number (blanks, sign, digits,
// as the C library reads it) is not 0. Text without a number is 0.
bool IsMetaActive(std::string_view strValue);
inline std::string MetaActiveValue(bool bActive) {
  return bActive ? "1" : "0";
}

// The name check of the grid's Name column: the text must hold a "," (any
// text, a comma, blanks or tabs, any text).
bool IsMetaNameFormat(std::string_view strText);

// Digits-only fields (postcode, station address): every character a digit
// 0-9 (the empty text passes).
bool IsDigitsOnly(std::string_view strText);

}  // namespace mw
