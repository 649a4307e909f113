// Splitting the metadata record's values into the form's fields, joining
// them back, and the checks of the form and the grid.
#include "model/metadata_rules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace mw {

// Failure messages show the rows as text (found by argument lookup).
static void PrintTo(const SMetaContact& c, std::ostream* os) {
  *os << '"' << c.m_strLabel << "\" : \"" << c.m_strValue << '"';
}

namespace {

// A stored name value and the two form fields it must split into.
struct SNameCase {
  const char* pszValue;
  const char* pszSurname;
  const char* pszFirstName;
};

// Prints the stored value in quotes, so that leading and trailing blanks can be seen in a failure
// message.
void PrintTo(const SNameCase& c, std::ostream* os) {
  *os << '"' << c.pszValue << '"';
}

class MetaNameSplit : public ::testing::TestWithParam<SNameCase> {};

TEST_P(MetaNameSplit, SplitsAtTheFirstCommaAndTrimsBothParts) {
  const SMetaName name = SplitMetaName(GetParam().pszValue);
  EXPECT_EQ(name.m_strSurname, GetParam().pszSurname);
  EXPECT_EQ(name.m_strFirstName, GetParam().pszFirstName);
}

// Only the first comma separates, so "Muster, Hans, jun." keeps "Hans, jun." as the first name.
// Without a comma both fields stay empty: "Hans Muster" is not guessed at and not shown.
INSTANTIATE_TEST_SUITE_P(Cases, MetaNameSplit,
                         ::testing::Values(SNameCase{"Muster,Hans", "Muster", "Hans"},
                                           SNameCase{"  Muster ,\tHans  ", "Muster", "Hans"},
                                           SNameCase{"Muster, Hans, jun.", "Muster", "Hans, jun."},
                                           SNameCase{"Hans Muster", "", ""}, SNameCase{"", "", ""},
                                           SNameCase{",", "", ""}, SNameCase{",Hans", "", "Hans"}));

// Joining does not trim, but splitting does, so " a , b " comes back as "a" and "b". An empty
// value does not survive either: it splits into two empty parts, which join to ",".
TEST(MetaName, JoinPutsACommaBetweenThePartsAndNothingElse) {
  EXPECT_EQ(JoinMetaName({"Muster", "Hans"}), "Muster,Hans");
  EXPECT_EQ(JoinMetaName({"", ""}), ",");
  EXPECT_EQ(JoinMetaName({" a ", " b "}), " a , b ");
}

struct SAddressCase {
  const char* pszValue;
  SMetaAddress address;
};

void PrintTo(const SAddressCase& c, std::ostream* os) {
  *os << '"' << c.pszValue << '"';
}

class MetaAddressSplit : public ::testing::TestWithParam<SAddressCase> {};

TEST_P(MetaAddressSplit, StreetPostcodeAndTownAroundTheSemicolons) {
  EXPECT_EQ(SplitMetaAddress(GetParam().pszValue), GetParam().address);
}

// The number of semicolons decides the reading. With two or more, the first two separate and the
// rest stays in the town; with one, the second part is the town, not the postcode. Unlike names,
// the parts keep their blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetaAddressSplit,
    ::testing::Values(SAddressCase{"Hauptstr. 1;12345;Berlin", {"Hauptstr. 1", "12345", "Berlin"}},
                      // One ";": the rest is the town, no postcode.
                      SAddressCase{"Hauptstr. 1;Berlin", {"Hauptstr. 1", "", "Berlin"}},
                      // No ";": nothing is shown.
                      SAddressCase{"Hauptstr. 1 Berlin", {"", "", ""}},
                      // Nothing is trimmed; a third ";" stays in the town.
                      SAddressCase{" Weg 2 ; 0815 ; Ort;Teil", {" Weg 2 ", " 0815 ", " Ort;Teil"}},
                      SAddressCase{";;", {"", "", ""}}, SAddressCase{"", {"", "", ""}}));

TEST(MetaAddress, JoinWritesBothSemicolonsAlsoForEmptyParts) {
  EXPECT_EQ(JoinMetaAddress({"Weg 2", "0815", "Ort"}), "Weg 2;0815;Ort");
  // Both semicolons are needed even without a postcode. A value stored as "Weg 2;Ort" splits to
  // the same parts, so saving it again turns it into "Weg 2;;Ort".
  EXPECT_EQ(JoinMetaAddress({"Weg 2", "", "Ort"}), "Weg 2;;Ort");
  EXPECT_EQ(JoinMetaAddress({}), ";;");
}

struct SContactsCase {
  const char* pszValue;
  std::vector<SMetaContact> aContacts;
};

void PrintTo(const SContactsCase& c, std::ostream* os) {
  *os << '"' << c.pszValue << '"';
}

class MetaContactsSplit : public ::testing::TestWithParam<SContactsCase> {};

TEST_P(MetaContactsSplit, PiecesInReverseOrderWithTheirLabels) {
  EXPECT_EQ(SplitMetaContacts(GetParam().pszValue), GetParam().aContacts);
}

// Text after the last ";" counts as a piece only if it is not empty, so a trailing ";" adds no
// row. In " Fax:123 ; Home:456 " the first piece is trimmed to "Fax:123", while the last keeps its
// blanks, giving the label " Home" and the value "456 ". A value of blanks alone is therefore one
// "Mobile" row.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetaContactsSplit,
    ::testing::Values(
        // As a project file stores them: each entry followed by ";".
        SContactsCase{"Email:a@b.de;Mobile:0171 123;",
                      {{"Mobile", "0171 123"}, {"Email", "a@b.de"}}},
        // Unlabelled pieces get "Email" for an "@", else "Mobile".
        SContactsCase{"a@b.de;0171", {{"Mobile", "0171"}, {"Email", "a@b.de"}}},
        // Pieces before a ";" are trimmed, the last one is not.
        SContactsCase{" Fax:123 ; Home:456 ", {{" Home", "456 "}, {"Fax", "123"}}},
        // The first ":" separates; later ones stay in the value.
        SContactsCase{"Web:http://x.de;", {{"Web", "http://x.de"}}},
        // An empty piece between two ";" is an empty "Mobile" row.
        SContactsCase{"A:1;;B:2;", {{"B", "2"}, {"Mobile", ""}, {"A", "1"}}}, SContactsCase{"", {}},
        SContactsCase{"   ", {{"Mobile", "   "}}}));

TEST(MetaContacts, JoinSeparatesRowsWithoutATrailingSemicolon) {
  EXPECT_EQ(JoinMetaContacts({{"Email", "a@b.de"}, {"Mobile", "0171"}}),
            "Email:a@b.de;Mobile:0171");
  // A blank row is not dropped: it is stored as ":", whereas no rows at all give an empty value.
  EXPECT_EQ(JoinMetaContacts({{"", ""}}), ":");
  EXPECT_EQ(JoinMetaContacts({}), "");
}

// Each pass of splitting and joining turns the order round, so a second pass restores it, though
// the trailing ";" is gone for good.
TEST(MetaContacts, StoringWhatWasShownReversesTheStoredOrder) {
  const std::string strStored = "Email:a@b.de;Mobile:0171;";
  EXPECT_EQ(JoinMetaContacts(SplitMetaContacts(strStored)), "Mobile:0171;Email:a@b.de");
}

struct SActiveCase {
  const char* pszValue;
  bool bActive;
};

void PrintTo(const SActiveCase& c, std::ostream* os) {
  *os << '"' << c.pszValue << '"';
}

class MetaActive : public ::testing::TestWithParam<SActiveCase> {};

TEST_P(MetaActive, TickedWhenTheLeadingNumberIsNotZero) {
  EXPECT_EQ(IsMetaActive(GetParam().pszValue), GetParam().bActive)
      << '"' << GetParam().pszValue << '"';
}

// The value is read as a leading number after optional blanks and a sign. "0x1" stops at the x
// with 0, and "yes" has no digits and counts as 0, so both are inactive, while "-1" is active.
INSTANTIATE_TEST_SUITE_P(Cases, MetaActive,
                         ::testing::Values(SActiveCase{"1", true}, SActiveCase{"0", false},
                                           SActiveCase{"", false}, SActiveCase{"2", true},
                                           SActiveCase{" 1", true}, SActiveCase{"-1", true},
                                           SActiveCase{"00", false}, SActiveCase{"007", true},
                                           SActiveCase{"yes", false}, SActiveCase{"0x1", false}));

TEST(MetaActive, StoredValuesAreOneAndZero) {
  EXPECT_EQ(MetaActiveValue(true), "1");
  EXPECT_EQ(MetaActiveValue(false), "0");
}

TEST(MetaChecks, NameFormatNeedsACommaAndDigitFieldsOnlyDigits) {
  EXPECT_TRUE(IsMetaNameFormat("Muster,Hans"));
  EXPECT_TRUE(IsMetaNameFormat("Muster, \tHans"));
  // Only the comma is required; the parts on either side may be empty.
  EXPECT_TRUE(IsMetaNameFormat(","));
  EXPECT_FALSE(IsMetaNameFormat("Hans Muster"));
  EXPECT_FALSE(IsMetaNameFormat(""));
  EXPECT_TRUE(IsDigitsOnly("0123456789"));
  // An empty field passes, so this check does not tell whether a field was filled in.
  EXPECT_TRUE(IsDigitsOnly(""));
  EXPECT_FALSE(IsDigitsOnly("12a"));
  EXPECT_FALSE(IsDigitsOnly(" 12"));
  EXPECT_FALSE(IsDigitsOnly("\xd9\xa3"));  // an Arabic-Indic digit is no 0-9
}

}  // namespace
}  // namespace mw
