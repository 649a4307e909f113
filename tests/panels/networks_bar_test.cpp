// The network configuration panel: selection, field validation with its
// balloons, applying, delete rules and node names.
#include "panels/networks_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <algorithm>

#include "fake_bar_host.h"
#include "panels/balloon_tip.h"
#include "panels/edit_field_menu.h"
#include "panels/network_tree_model.h"
#include "panels/project_notifier.h"
#include "panels/ui_text.h"
#include "text/string_store.h"

namespace mw {
namespace {

using test::CFakeBarHost;

// Runs the panel against a fake host that records map calls, edits and questions. Tests fill the
// host's networks first, call ShowProject to give them rows, and then act on the panel's own
// widgets.
class NetworksBarTest : public ::testing::Test {
 protected:
  // The language is set before the panel is built, because many tests compare with English texts.
  // The panel is shown since mouse clicks, focus and visibility checks need a visible widget.
  void SetUp() override {
    StringStore().SetLanguage("eng");
    m_pBar = std::make_unique<CNetworksBar>(&m_host);
    m_pBar->InitialUpdate();
    m_pBar->show();
  }

  // Puts the networks into the tree as the document does after reading.
  void ShowProject() {
    // The network's row goes in before those of its nodes, which hang below it.
    for (const auto& [strKey, pNetwork] : m_host.m_networks) {
      m_pBar->InsertNetworkItem(pNetwork.get());
      for (const auto& pNode : pNetwork->m_aNodes) m_pBar->InsertNodeItem(pNode.get());
    }
    // Clears the flag after the setup, so that a test finding it set knows its own action did it.
    m_host.m_bModified = false;
  }

  // Adds the nodes one by one to a cleared selection, so the last one in the list ends up as the
  // current row. The panel sees a selection change for each step, as it would with a user's
  // clicks.
  void SelectItems(const std::vector<CNetworkNode*>& aNodes) {
    m_pBar->Tree()->clearSelection();
    for (CNetworkNode* pNode : aNodes) {
      m_pBar->Tree()->selectionModel()->setCurrentIndex(m_pBar->IndexOf(pNode),
                                                        QItemSelectionModel::Select);
    }
  }

  // The tree's row of the i-th network, as the tree shows it.
  QModelIndex NetworkRow(int i) const {
    return m_pBar->TreeModel()->index(i, 0, m_pBar->RootIndex());
  }
  int NetworkRowCount() const { return m_pBar->TreeModel()->rowCount(m_pBar->RootIndex()); }
  // -1 for a missing row.
  int ChildCount(const QModelIndex& row) const {
    // Tells a missing row, -1, from a row that is there but has no children, 0.
    return row.isValid() ? m_pBar->TreeModel()->rowCount(row) : -1;
  }

  // Compares whole strings, so a call counts only with exactly the same arguments.
  static bool Contains(const std::vector<std::string>& a, const std::string& s) {
    return std::find(a.begin(), a.end(), s) != a.end();
  }

  // Declared before the panel and so destroyed after it, because the panel holds a pointer to the
  // host.
  CFakeBarHost m_host;
  std::unique_ptr<CNetworksBar> m_pBar;
};

TEST_F(NetworksBarTest, SelectingANetworkMakesItCurrentActiveAndShowsItsMarkers) {
  CNetwork* pFirst = m_host.AddNetwork("A", 2);
  CNetwork* pSecond = m_host.AddNetwork("B", 3);
  ShowProject();
  // A is selected first so that choosing B also has to take the active flag away from A.
  m_pBar->SelectNetwork(pFirst);
  m_pBar->SelectNetwork(pSecond);
  EXPECT_EQ(m_host.m_pCurrent, pSecond);
  EXPECT_TRUE(pSecond->m_bActive);
  EXPECT_FALSE(pFirst->m_bActive);
  EXPECT_EQ(m_pBar->SelectedNetwork(), pSecond);
  // A has 2 nodes and B has 3, so this call cannot stem from the first selection.
  EXPECT_TRUE(Contains(m_host.m_map.m_aCalls, "addMarkers 3 draggable"));
  EXPECT_EQ(m_pBar->NetworkNameEdit()->text(), QStringLiteral("B"));
  EXPECT_TRUE(m_pBar->NetworkNameEdit()->isEnabled());
  EXPECT_FALSE(m_pBar->NodeNameEdit()->isEnabled());
  EXPECT_TRUE(m_pBar->TitleLine()->text().endsWith(QStringLiteral("B")));
}

TEST_F(NetworksBarTest, SelectingOneNodeShowsItsFieldsAndTheMouseAnimatesTheMarker) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 3);
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  // The values change after the network was selected, so the fields can show them only if they are
  // filled from the node at the click.
  pNetwork->Node(2)->m_nSerial = 77;
  pNetwork->Node(2)->m_nBuildingType = kWallRoof;
  // visualRect gives viewport coordinates, which is why the click below goes to the viewport and
  // not to the tree.
  const QRect rc = m_pBar->Tree()->visualRect(m_pBar->IndexOf(pNetwork->Node(2)));
  QTest::mouseClick(m_pBar->Tree()->viewport(), Qt::LeftButton, {}, rc.center());
  EXPECT_EQ(m_pBar->NodeNameEdit()->text(), QStringLiteral("Node_#2"));
  EXPECT_EQ(m_pBar->SerialEdit()->text(), QStringLiteral("77"));
  EXPECT_EQ(m_pBar->BuildingTypeList()->currentIndex(), kWallRoof);
  EXPECT_TRUE(m_pBar->NodeNameEdit()->isEnabled());
  EXPECT_FALSE(m_pBar->NetworkNameEdit()->isEnabled());
  // The map addresses markers by the node's index in its network, here 2.
  EXPECT_TRUE(Contains(m_host.m_map.m_aCalls, "animateMarker 2"));
}

// The position fields carry the node's coordinates in the planner's
// language: the decimal comma in German, whatever the process's locale.
TEST_F(NetworksBarTest, ThePositionFieldsShowTheCoordinatesInTheTextLanguage) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 2);
  pNetwork->Node(1)->m_dLatitude = 52.52;
  // A negative value with fewer decimals than are shown covers the sign and the padding to eight
  // places.
  pNetwork->Node(1)->m_dLongitude = -13.25;
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  // The panel has no accessor for these two fields, so they are found by the object name made from
  // their control id.
  auto* pLatitude = m_pBar->findChild<QLineEdit*>(ControlName(CNetworksBar::kLatitude));
  auto* pLongitude = m_pBar->findChild<QLineEdit*>(ControlName(CNetworksBar::kLongitude));
  ASSERT_NE(pLatitude, nullptr);
  ASSERT_NE(pLongitude, nullptr);
  const struct {
    const char* pszLanguage;
    const char* pszLatitude;
    const char* pszLongitude;
  } kCases[] = {{"deu", "52,52000000", "-13,25000000"}, {"eng", "52.52000000", "-13.25000000"}};
  for (const auto& c : kCases) {
    StringStore().SetLanguage(c.pszLanguage);
    // Going through node 0 forces a change of selection, and with it a fresh filling of the
    // fields. The language was changed in the string store alone, without a call to the panel's
    // SetLanguage.
    SelectItems({pNetwork->Node(0)});
    SelectItems({pNetwork->Node(1)});
    EXPECT_EQ(pLatitude->text().toStdString(), c.pszLatitude) << c.pszLanguage;
    EXPECT_EQ(pLongitude->text().toStdString(), c.pszLongitude) << c.pszLanguage;
  }
  // The string store is not part of the fixture, so the language is put back by hand.
  StringStore().SetLanguage("eng");
}

// The planner sees an unsigned 32-bit number, while the node keeps it in an int32_t. The largest
// accepted input, 4294967295, therefore is stored as -1, and 4294967296 is the first one out of
// range.
struct SSerialCase {
  const char* pszTyped;
  const char* pszTitleKey;  // nullptr: accepted
  const char* pszText;      // balloon text, or the stored serial when accepted
  int32_t nStored;          // the node's serial afterwards (signed as stored)
};

class SerialFieldTest : public NetworksBarTest,
                        public ::testing::WithParamInterface<SSerialCase> {};

TEST_P(SerialFieldTest, TypingIsCheckedAndRejectedInputRestoresTheStoredSerial) {
  const SSerialCase& c = GetParam();
  CNetwork* pNetwork = m_host.AddNetwork("A", 1);
  // The stored 5 differs from every typed value, so a field showing 5 again proves that it was
  // restored.
  pNetwork->Node(0)->m_nSerial = 5;
  ShowProject();
  SelectItems({pNetwork->Node(0)});
  m_pBar->SerialEdit()->setFocus();
  m_pBar->SerialEdit()->setText(QString::fromLatin1(c.pszTyped));
  // setText does not raise textEdited, which Qt reserves for typing, so the signal is sent by
  // hand.
  emit m_pBar->SerialEdit()->textEdited(QString::fromLatin1(c.pszTyped));
  EXPECT_EQ(pNetwork->Node(0)->m_nSerial, c.nStored);
  if (c.pszTitleKey == nullptr) {
    // An empty title means that no balloon was raised since the panel was created.
    EXPECT_TRUE(m_pBar->LastBalloon().m_strTitle.isEmpty());
    EXPECT_TRUE(m_host.m_bModified);
  } else {
    EXPECT_EQ(m_pBar->LastBalloon().m_strTitle.toStdString(),
              LoadLocalisedString(std::string(c.pszTitleKey)));
    EXPECT_EQ(m_pBar->LastBalloon().m_strText.toStdString(), c.pszText);
    EXPECT_EQ(m_pBar->LastBalloon().m_pField, m_pBar->SerialEdit());
    EXPECT_EQ(m_pBar->SerialEdit()->text(), QStringLiteral("5"));
    // Refused input must not mark the project as changed either.
    EXPECT_FALSE(m_host.m_bModified);
  }
}

// "-1" fails as a wrong character and not as a value out of range, because the minus sign is no
// digit. The long row of nines does not fit into 64 bits either and still has to end as a range
// error, not as a wrapped number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialFieldTest,
    ::testing::Values(SSerialCase{"12a", "IDS_INVALIDCHAR", "You can only enter numbers here.", 5},
                      SSerialCase{"-1", "IDS_INVALIDCHAR", "You can only enter numbers here.", 5},
                      SSerialCase{"4294967296", "IDS_INPUTERROR",
                                  "Please enter a number between 0 and 4294967295", 5},
                      SSerialCase{"99999999999999999999999", "IDS_INPUTERROR",
                                  "Please enter a number between 0 and 4294967295", 5},
                      SSerialCase{"4294967295", nullptr, "", -1}, SSerialCase{"0", nullptr, "", 0},
                      SSerialCase{"123", nullptr, "", 123}));

TEST_F(NetworksBarTest, NodeNamesMustBeUniqueRegardlessOfLetterCase) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 3);
  ShowProject();
  // Makes the network current at the host without selecting its row. The title call expected on
  // the map below depends on it, as nodes of other networks leave the map alone.
  m_host.m_pCurrent = pNetwork;
  SelectItems({pNetwork->Node(1)});
  // Differs from the name of node 0 just in its first letter's case.
  m_pBar->NodeNameEdit()->setText(QStringLiteral("node_#0"));
  // Runs the check that leaving the field would start, without depending on real focus changes.
  m_pBar->OnNodeNameLeft();
  EXPECT_EQ(m_pBar->LastBalloon().m_strTitle, QStringLiteral("Data Error"));
  EXPECT_EQ(m_pBar->LastBalloon().m_strText, QStringLiteral("Node name must be unique"));
  EXPECT_EQ(pNetwork->Node(1)->m_strName, "Node_#1");
  EXPECT_EQ(m_pBar->NodeNameEdit()->text(), QStringLiteral("Node_#1"));
  EXPECT_FALSE(m_host.m_bModified);

  m_pBar->NodeNameEdit()->setText(QStringLiteral("Cellar"));
  m_pBar->OnNodeNameLeft();
  EXPECT_EQ(pNetwork->Node(1)->m_strName, "Cellar");
  // The accepted name has to arrive in three places: the node, its row in the tree and the title
  // of its marker.
  EXPECT_EQ(m_pBar->IndexOf(pNetwork->Node(1)).data().toString(), QStringLiteral("Cellar"));
  EXPECT_TRUE(Contains(m_host.m_map.m_aCalls, "setRFNodeTitle 1 Cellar"));
  EXPECT_TRUE(m_host.m_bModified);
}

// A rename to the same name would still add a step to undo, so the test looks at the list of edits
// as well as at the modified flag.
TEST_F(NetworksBarTest, LeavingTheNodeNameFieldUnchangedRecordsNoEdit) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 2);
  ShowProject();
  SelectItems({pNetwork->Node(0)});
  m_pBar->NodeNameEdit()->setFocus();
  // Delivers pending events, so the focus is in the field before it moves on to the tree.
  QApplication::processEvents();
  m_pBar->Tree()->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(m_host.m_bModified);
  EXPECT_TRUE(m_host.m_aEdits.empty());
  EXPECT_EQ(pNetwork->Node(0)->m_strName, "Node_#0");
}

TEST_F(NetworksBarTest, ANetworkCannotTakeTheKeyOfAnotherNetwork) {
  CNetwork* pFirst = m_host.AddNetwork("Netzwerk_#1", 0);
  m_host.AddNetwork("Netzwerk_#2", 0);
  ShowProject();
  m_pBar->SelectNetwork(pFirst);
  m_pBar->NetworkNameEdit()->setText(QStringLiteral("Netzwerk_#2"));
  // Network names are checked while typing, so the handler for a changed text is called and not
  // the one for leaving the field.
  m_pBar->OnNetworkNameChanged(QStringLiteral("Netzwerk_#2"));
  EXPECT_EQ(m_pBar->LastBalloon().m_strText.toStdString(),
            LoadLocalisedString(std::string("IDS_NETWORLUNIQUE")));
  EXPECT_EQ(pFirst->m_strName, "Netzwerk_#1");
  // The refused text is replaced by the stored name, so field and network agree again.
  EXPECT_EQ(m_pBar->NetworkNameEdit()->text(), QStringLiteral("Netzwerk_#1"));

  m_pBar->NetworkNameEdit()->setText(QStringLiteral("Town"));
  m_pBar->OnNetworkNameChanged(QStringLiteral("Town"));
  EXPECT_EQ(pFirst->m_strName, "Town");
  EXPECT_EQ(m_pBar->IndexOf(pFirst).data().toString(), QStringLiteral("Town"));
  // Renaming keeps the key under which the project holds the network.
  EXPECT_EQ(m_host.m_networks.Lookup("Netzwerk_#1"), pFirst);
}

// Selecting a node of B fills the network fields with the values of B while A may still be the
// shown network. Going back to A must fill them again and not stop because A is current already;
// otherwise the next edit would write the values of B into A.
TEST_F(NetworksBarTest, ReselectingTheShownNetworkAfterANodeOfAnotherShowsItsOwnValues) {
  CNetwork* pFirst = m_host.AddNetwork("A", 1);
  CNetwork* pSecond = m_host.AddNetwork("B", 1);
  // The two networks differ in limit and data rate, so a value carried over from B would show: 4
  // for 2, or 300 for 100.
  pFirst->m_nMaxAggNodes = 2;
  pSecond->m_nMaxAggNodes = 4;
  pSecond->m_nDataRate = 300;
  ShowProject();
  m_pBar->SelectNetwork(pFirst);
  SelectItems({pSecond->Node(0)});
  m_pBar->SelectNetwork(pFirst);
  EXPECT_EQ(m_pBar->NetworkNameEdit()->text(), QStringLiteral("A"));
  EXPECT_EQ(m_pBar->MaxAggEdit()->text(), QStringLiteral("2"));
  // An edit of the shown network writes back its own values only.
  m_pBar->NetworkNameEdit()->setText(QStringLiteral("A2"));
  m_pBar->OnNetworkNameChanged(QStringLiteral("A2"));
  EXPECT_EQ(pFirst->m_strName, "A2");
  EXPECT_EQ(pFirst->m_nMaxAggNodes, 2);
  EXPECT_EQ(pFirst->m_nDataRate, 100);
  EXPECT_EQ(pSecond->m_strName, "B");
}

TEST_F(NetworksBarTest, SeveralNodesTakeTheBuildingTypeAndTheAggregationFlagTogether) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 4);
  ShowProject();
  m_host.m_pCurrent = pNetwork;
  // One of the three selected nodes has the flag and two do not, which gives the half-checked box
  // below.
  pNetwork->Node(0)->m_bAggregation = true;
  SelectItems({pNetwork->Node(0), pNetwork->Node(1), pNetwork->Node(2)});
  EXPECT_EQ(m_pBar->AggregationCheck()->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(m_pBar->BuildingTypeList()->currentIndex(), m_pBar->EmptyTypeIndex());
  // Name and serial belong to a single node, so several selected nodes grey them, while type and
  // flag stay open for all of them together.
  EXPECT_FALSE(m_pBar->NodeNameEdit()->isEnabled());
  EXPECT_FALSE(m_pBar->SerialEdit()->isEnabled());

  m_pBar->BuildingTypeList()->setCurrentIndex(kWallRoof);
  // setCurrentIndex does not raise activated, the signal Qt sends for a user's choice, so the
  // handler is called by hand.
  m_pBar->OnBuildingTypeChosen(kWallRoof);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pNetwork->Node(i)->m_nBuildingType, kWallRoof) << i;
  // Node 3 was not selected and keeps its type.
  EXPECT_EQ(pNetwork->Node(3)->m_nBuildingType, kWallLow);

  m_host.m_map.m_aCalls.clear();
  // From the half-checked state the first click clears the flag everywhere, and the next one sets
  // it everywhere.
  m_pBar->AggregationCheck()->click();
  EXPECT_EQ(m_pBar->AggregationCheck()->checkState(), Qt::Unchecked);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pNetwork->Node(i)->m_bAggregation) << i;
  // Node 0 alone had the flag, so just one marker changes; nodes 1 and 2 cause no call. The call
  // list was emptied above to make this exact comparison possible.
  EXPECT_EQ(m_host.m_map.m_aCalls, std::vector<std::string>{"setAggregationStatus 0 false"});

  m_pBar->AggregationCheck()->click();
  EXPECT_EQ(m_pBar->AggregationCheck()->checkState(), Qt::Checked);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pNetwork->Node(i)->m_bAggregation) << i;
  EXPECT_FALSE(pNetwork->Node(3)->m_bAggregation);
}

// With one node there is no mixed state, so two clicks turn the flag on and off again, and the map
// is told both times with the node's index 1.
TEST_F(NetworksBarTest, OneNodeTogglesItsAggregationFlagAndTheMarkerFollows) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 2);
  ShowProject();
  m_host.m_pCurrent = pNetwork;
  SelectItems({pNetwork->Node(1)});
  m_pBar->AggregationCheck()->click();
  EXPECT_TRUE(pNetwork->Node(1)->m_bAggregation);
  m_pBar->AggregationCheck()->click();
  EXPECT_FALSE(pNetwork->Node(1)->m_bAggregation);
  EXPECT_TRUE(Contains(m_host.m_map.m_aCalls, "setAggregationStatus 1 true"));
  EXPECT_TRUE(Contains(m_host.m_map.m_aCalls, "setAggregationStatus 1 false"));
}

// Types into a field as the planner does: everything selected, then the keys.
void TypeInto(QLineEdit* pField, const QString& strText) {
  // The selected text is replaced by the first key, and every further key is checked on its own.
  // Typing "65535" thus passes through 6, 65, 655 and 6553 before the whole number is there.
  pField->setFocus();
  pField->selectAll();
  QTest::keyClicks(pField, strText);
}

TEST_F(NetworksBarTest, TheRunSettingsAreShownWithTheNetworkAndNamedByTheirLabels) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 2);
  // The values are set before the network is selected, as its settings are read into the fields at
  // that moment.
  pNetwork->m_nMinAggNodes = 1;
  pNetwork->m_nMaxAggNodes = 2;
  pNetwork->m_nDataRate = 2400;
  pNetwork->m_nBand = kBand169;
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  for (QWidget* pField :
       std::initializer_list<QWidget*>{m_pBar->BandList(), m_pBar->DataRateEdit(),
                                       m_pBar->MinAggEdit(), m_pBar->MaxAggEdit()}) {
    EXPECT_TRUE(pField->isVisible()) << pField->objectName().toStdString();
    EXPECT_TRUE(pField->isEnabled()) << pField->objectName().toStdString();
  }
  // The 169 MHz entry is the shown one and 869 MHz has index 1, which the step with the arrow keys
  // in a later test relies on.
  EXPECT_EQ(m_pBar->BandList()->currentText(), QStringLiteral("169 MHz"));
  EXPECT_EQ(m_pBar->BandList()->itemText(1), QStringLiteral("869 MHz"));
  EXPECT_EQ(m_pBar->DataRateEdit()->text(), QStringLiteral("2400"));
  EXPECT_EQ(m_pBar->MinAggEdit()->text(), QStringLiteral("1"));
  EXPECT_EQ(m_pBar->MaxAggEdit()->text(), QStringLiteral("2"));
  // The accessible name is what a screen reader speaks; a line edit has no text of its own that
  // would name it.
  EXPECT_EQ(m_pBar->DataRateEdit()->accessibleName(), QStringLiteral("Data rate"));
  EXPECT_EQ(m_pBar->MaxAggEdit()->accessibleName(), QStringLiteral("Max. aggregation nodes"));
  EXPECT_EQ(m_pBar->BandList()->accessibleName(), QStringLiteral("Frequency band"));

  // A node shows its network's settings greyed: they belong to the network.
  SelectItems({pNetwork->Node(0)});
  EXPECT_FALSE(m_pBar->DataRateEdit()->isEnabled());
  EXPECT_FALSE(m_pBar->BandList()->isEnabled());
  EXPECT_EQ(m_pBar->DataRateEdit()->text(), QStringLiteral("2400"));
}

TEST_F(NetworksBarTest, TypedRunSettingsAreCheckedAgainstRateRangeOrderAndCandidates) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 5);
  // Nodes with the aggregation flag are the candidates. Three of the five are marked, so both
  // limits may range from 1 to 3.
  for (int i : {0, 2, 4})
    pNetwork->Node(static_cast<size_t>(i))->m_bAggregation = true;  // 3 candidates
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);

  // 3 equals the number of candidates and is the largest value accepted.
  TypeInto(m_pBar->MaxAggEdit(), QStringLiteral("3"));
  EXPECT_EQ(pNetwork->m_nMaxAggNodes, 3);
  EXPECT_TRUE(m_host.m_bModified);
  // More than the candidates marked.
  TypeInto(m_pBar->MaxAggEdit(), QStringLiteral("4"));
  EXPECT_EQ(m_pBar->LastBalloon().m_strText.toStdString(),
            FormatLocalised("IDS_ERRORMINMAX", 1LL, 3LL));
  EXPECT_EQ(m_pBar->LastBalloon().m_pField, m_pBar->MaxAggEdit());
  EXPECT_EQ(pNetwork->m_nMaxAggNodes, 3);
  EXPECT_EQ(m_pBar->MaxAggEdit()->text(), QStringLiteral("3"));
  // Raises the minimum to 2, so that a maximum of 1 breaks the order although it lies within the
  // range 1 to 3.
  TypeInto(m_pBar->MinAggEdit(), QStringLiteral("2"));
  EXPECT_EQ(pNetwork->m_nMinAggNodes, 2);
  // The maximum stays at or above the minimum, the minimum at or below the maximum.
  TypeInto(m_pBar->MaxAggEdit(), QStringLiteral("1"));
  EXPECT_EQ(m_pBar->LastBalloon().m_strText.toStdString(),
            FormatLocalised("IDS_GREATEROREQUAL", 2));
  EXPECT_EQ(pNetwork->m_nMaxAggNodes, 3);
  // Lowers the maximum to 2. A minimum of 3 is then still within the range but above the maximum,
  // so the message about the order is expected and not the one about the range.
  TypeInto(m_pBar->MaxAggEdit(), QStringLiteral("2"));
  TypeInto(m_pBar->MinAggEdit(), QStringLiteral("3"));
  EXPECT_EQ(m_pBar->LastBalloon().m_strText.toStdString(), FormatLocalised("IDS_LESSOREQUAL", 2));
  EXPECT_EQ(pNetwork->m_nMinAggNodes, 2);
  // 0 breaks the lower bound. The range message has to win here, as 0 does not violate the order
  // of the limits.
  TypeInto(m_pBar->MinAggEdit(), QStringLiteral("0"));
  EXPECT_EQ(m_pBar->LastBalloon().m_strText.toStdString(),
            FormatLocalised("IDS_ERRORMINMAX", 1LL, 3LL));
  EXPECT_EQ(pNetwork->m_nMinAggNodes, 2);

  // The data rate: 1 to 65535, digits only; each accepted key is stored.
  TypeInto(m_pBar->DataRateEdit(), QStringLiteral("65535"));
  EXPECT_EQ(pNetwork->m_nDataRate, 65535);
  // The keys 6, 65, 655 and 6553 are accepted and stored one after the other; the last one would
  // make 65536 and is refused. What stays is 6553, neither the old 65535 nor nothing.
  TypeInto(m_pBar->DataRateEdit(), QStringLiteral("65536"));
  EXPECT_EQ(m_pBar->LastBalloon().m_strText.toStdString(),
            FormatLocalised("IDS_ERRORMINMAX", 1LL, 65535LL));
  EXPECT_EQ(pNetwork->m_nDataRate, 6553);
  TypeInto(m_pBar->DataRateEdit(), QStringLiteral("0"));
  EXPECT_EQ(m_pBar->LastBalloon().m_strText.toStdString(),
            FormatLocalised("IDS_ERRORMINMAX", 1LL, 65535LL));
  // A letter is refused by the check for characters, with another title than a number out of
  // range, and the field returns to the stored 6553.
  TypeInto(m_pBar->DataRateEdit(), QStringLiteral("x"));
  EXPECT_EQ(m_pBar->LastBalloon().m_strTitle, LocalisedText("IDS_INVALIDCHAR"));
  EXPECT_EQ(pNetwork->m_nDataRate, 6553);
  EXPECT_EQ(m_pBar->DataRateEdit()->text(), QStringLiteral("6553"));

  // The band list.
  m_pBar->BandList()->setFocus();
  // Arrow keys make a real user's choice, which changes the network at once. Up ends at 169 MHz,
  // and Down goes from there to 869 MHz.
  QTest::keyClick(m_pBar->BandList(), Qt::Key_Up);
  EXPECT_EQ(pNetwork->m_nBand, kBand169);
  QTest::keyClick(m_pBar->BandList(), Qt::Key_Down);
  EXPECT_EQ(pNetwork->m_nBand, kBand869);
}

// No node has the aggregation flag here, so the upper bound falls to 1 and not to 0: the range is
// 1 to 1, and the stored maximum stays 1.
TEST_F(NetworksBarTest, WithoutCandidatesSetsOfOneNodeAreTheOnlyChoice) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 3);
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  TypeInto(m_pBar->MaxAggEdit(), QStringLiteral("2"));
  EXPECT_EQ(m_pBar->LastBalloon().m_strText.toStdString(),
            FormatLocalised("IDS_ERRORMINMAX", 1LL, 1LL));
  EXPECT_EQ(pNetwork->m_nMaxAggNodes, 1);
}

TEST_F(NetworksBarTest, LimitsReadFromAFileAboveTheCandidatesDoNotBlockOtherEdits) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 3);
  // With three unmarked nodes the accepted range is 1 to 1, so both limits lie outside it from the
  // start. Typing a name must neither refuse the edit for that nor pull the limits into the range.
  pNetwork->m_nMinAggNodes = 2;
  pNetwork->m_nMaxAggNodes = 9;
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  TypeInto(m_pBar->NetworkNameEdit(), QStringLiteral("B"));
  EXPECT_EQ(pNetwork->m_strName, "B");
  EXPECT_EQ(pNetwork->m_nMinAggNodes, 2);
  EXPECT_EQ(pNetwork->m_nMaxAggNodes, 9);
}

// A project keeps at least one network. The last one loses its nodes and its markers but remains
// the same object, so pNetwork can still be read after the deletion.
TEST_F(NetworksBarTest, DeletingTheOnlyNetworkEmptiesItAndKeepsIt) {
  CNetwork* pNetwork = m_host.AddNetwork("Netzwerk_#1", 3);
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  ASSERT_TRUE(m_pBar->CanDelete());
  m_pBar->DeleteSelection();
  EXPECT_EQ(m_host.m_networks.GetCount(), 1u);
  EXPECT_EQ(pNetwork->NodeCount(), 0u);
  EXPECT_EQ(NetworkRowCount(), 1);
  EXPECT_EQ(ChildCount(NetworkRow(0)), 0);
  EXPECT_TRUE(Contains(m_host.m_map.m_aCalls, "deleteAllMarkers"));
  EXPECT_TRUE(m_host.m_bModified);
}

// B is selected first and A afterwards, so finding B selected at the end shows that the panel
// moved there by itself once A was gone.
TEST_F(NetworksBarTest, DeletingTheFirstOfTwoNetworksRemovesItFromProjectAndTree) {
  CNetwork* pFirst = m_host.AddNetwork("A", 2);
  CNetwork* pSecond = m_host.AddNetwork("B", 1);
  ShowProject();
  m_pBar->SelectNetwork(pSecond);
  m_pBar->SelectNetwork(pFirst);
  m_pBar->DeleteSelection();
  EXPECT_EQ(m_host.m_networks.GetCount(), 1u);
  EXPECT_EQ(m_host.m_networks.Lookup("A"), nullptr);
  EXPECT_EQ(NetworkRowCount(), 1);
  EXPECT_EQ(NetworkRow(0).data().toString(), QStringLiteral("B"));
  // The remaining network is shown instead of the deleted one.
  EXPECT_EQ(m_host.m_pCurrent, pSecond);
  EXPECT_EQ(m_pBar->SelectedNetwork(), pSecond);
}

TEST_F(NetworksBarTest, DeletingBothNetworksRemovesTheFirstAndKeepsTheLastWithItsNodes) {
  CNetwork* pFirst = m_host.AddNetwork("A", 2);
  CNetwork* pSecond = m_host.AddNetwork("B", 2);
  ShowProject();
  // Makes A the current network; what happens to the nodes of the last network depends on which
  // one is current.
  m_pBar->SelectNetwork(pFirst);
  // Adding the second network to the selection leaves the first current.
  m_pBar->Tree()->selectionModel()->select(m_pBar->IndexOf(pSecond), QItemSelectionModel::Select);
  ASSERT_EQ(m_host.m_pCurrent, pFirst);
  m_pBar->DeleteSelection();
  EXPECT_EQ(m_host.m_networks.GetCount(), 1u);
  EXPECT_EQ(m_host.m_networks.Lookup("A"), nullptr);
  // Compare DeletingTheOnlyNetworkEmptiesItAndKeepsIt, where the last network is the current one
  // and is emptied. Here A was current, so B keeps both nodes and becomes the shown network.
  EXPECT_EQ(pSecond->NodeCount(), 2u) << "the last network was not the current one";
  EXPECT_EQ(m_host.m_pCurrent, pSecond);
}

TEST_F(NetworksBarTest, DeletingANodeRemovesItsMarkerAndItsItem) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 3);
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  SelectItems({pNetwork->Node(1)});
  // Drops the calls made by the selections, so the comparison at the end covers the deletion
  // alone.
  m_host.m_map.m_aCalls.clear();
  m_pBar->DeleteSelection();
  ASSERT_EQ(pNetwork->NodeCount(), 2u);
  // The node after the deleted one has moved up from index 2 to index 1.
  EXPECT_EQ(pNetwork->Node(1)->m_strName, "Node_#2");
  EXPECT_EQ(ChildCount(NetworkRow(0)), 2);
  // One marker is removed and no others are drawn again. The number is the index the node had
  // before the deletion.
  EXPECT_EQ(m_host.m_map.m_aCalls, std::vector<std::string>{"removeMarker 1"});
}

// A large selection spread over the list, in the order the planner picked
// it (not list order): Apply marks exactly the selected nodes, Delete takes
// exactly those away and keeps the others in their order.
TEST_F(NetworksBarTest, ALargeSelectionMarksAndDeletesExactlyItsNodes) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 600);
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  std::vector<CNetworkNode*> aPicked;
  // Picks every third node from 597 down to 0, which makes 200 nodes in falling order, so nothing
  // may rely on a sorted selection.
  for (int i = 597; i >= 0; i -= 3) aPicked.push_back(pNetwork->Node(static_cast<size_t>(i)));
  SelectItems(aPicked);
  // The planner clicks the three-state box until it shows the tick.
  for (int n = 0; n < 3 && m_pBar->AggregationCheck()->checkState() != Qt::Checked; ++n)
    m_pBar->AggregationCheck()->click();
  // The loop stops after three clicks at the latest, so a box that never reaches the tick fails
  // here and does not hang the test.
  ASSERT_EQ(m_pBar->AggregationCheck()->checkState(), Qt::Checked);
  for (size_t i = 0; i < pNetwork->NodeCount(); ++i)
    EXPECT_EQ(pNetwork->Node(i)->m_bAggregation, i % 3 == 0) << i;

  SelectItems(aPicked);
  m_pBar->DeleteSelection();
  // 600 nodes less the 200 picked ones.
  ASSERT_EQ(pNetwork->NodeCount(), 400u);
  for (size_t i = 0; i < pNetwork->NodeCount(); ++i) {
    // Each group of three lost its first node. The result's index 0 was node 1, index 1 was node
    // 2, index 2 was 2 / 2 * 3 + 1 + 0 = 4 and index 3 was 5.
    const size_t nWas = i / 2 * 3 + 1 + i % 2;  // the nodes 1, 2, 4, 5, ...
    EXPECT_EQ(pNetwork->Node(i)->m_strName, "Node_#" + std::to_string(nWas)) << i;
    // The marked nodes were exactly the deleted ones, so none of the remaining nodes may carry the
    // flag.
    EXPECT_FALSE(pNetwork->Node(i)->m_bAggregation) << i;
  }
  EXPECT_EQ(ChildCount(NetworkRow(0)), 400);
}

TEST_F(NetworksBarTest, NodesDeletedByClicksAndDelComeBackInPlaceOnUndoAndGoAgainOnRedo) {
  CProjectNotifier notifier;
  // Connects the panel to the notifier; the calls of Announce below reach the tree through it.
  m_pBar->FollowEdits(&notifier);
  CNetwork* pNetwork = m_host.AddNetwork("A", 6);
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  // Joins the row texts in tree order, so one comparison covers which rows exist and where they
  // stand.
  auto rowTexts = [this] {
    QStringList aTexts;
    for (int i = 0; i < ChildCount(NetworkRow(0)); ++i)
      aTexts << m_pBar->Tree()->model()->index(i, 0, NetworkRow(0)).data().toString();
    return aTexts.join(QLatin1Char(' ')).toStdString();
  };
  auto click = [this](const CNetworkNode* pNode, Qt::KeyboardModifiers modifiers) {
    QTreeView* pTree = m_pBar->Tree();
    // A click needs the row inside the viewport, so it is scrolled there first; the rectangle is
    // taken after that, as scrolling moves it.
    pTree->scrollTo(m_pBar->IndexOf(pNode));
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, modifiers,
                      pTree->visualRect(m_pBar->IndexOf(pNode)).center());
  };
  // Two runs of neighbouring rows: 1 and 2, and 4.
  click(pNetwork->Node(1), {});
  // Control adds a row to the selection where a plain click would replace it.
  click(pNetwork->Node(2), Qt::ControlModifier);
  click(pNetwork->Node(4), Qt::ControlModifier);
  QTest::keyClick(m_pBar->Tree(), Qt::Key_Delete);
  // Both runs go in one edit, so a single undo brings all three nodes back.
  ASSERT_EQ(m_host.m_aEdits.size(), 1u);
  EXPECT_EQ(rowTexts(), "Node_#0 Node_#3 Node_#5");

  m_host.m_map.m_aCalls.clear();
  // Revert changes the project, and Announce with true then tells the panel that the edit was
  // undone. The order matters, because the panel shows the project as it is at the announcement.
  m_host.m_aEdits.back()->Revert();
  m_host.m_aEdits.back()->Announce(notifier, true);
  EXPECT_EQ(rowTexts(), "Node_#0 Node_#1 Node_#2 Node_#3 Node_#4 Node_#5");
  for (size_t i = 0; i < pNetwork->NodeCount(); ++i)
    EXPECT_EQ(m_pBar->IndexOf(pNetwork->Node(i)).row(), static_cast<int>(i));
  // The nodes that came back are selected, the first of them shown, and the
  // map keeps the place the planner looked at.
  EXPECT_EQ(m_pBar->Tree()->currentIndex(), m_pBar->IndexOf(pNetwork->Node(1)));
  std::vector<std::string> aSelected;
  for (const QModelIndex& index : m_pBar->Tree()->selectionModel()->selectedIndexes())
    aSelected.push_back(index.data().toString().toStdString());
  // selectedIndexes promises no order, so the names are sorted before they are compared.
  std::sort(aSelected.begin(), aSelected.end());
  EXPECT_EQ(aSelected, (std::vector<std::string>{"Node_#1", "Node_#2", "Node_#4"}));
  EXPECT_EQ(m_pBar->NodeNameEdit()->text(), QStringLiteral("Node_#1"));
  // The markers are drawn anew since the indices of later nodes shifted: all 6 are back.
  EXPECT_EQ(
      m_host.m_map.m_aCalls,
      (std::vector<std::string>{"deleteAllMarkers", "addMarkers 6 draggable keeping the view"}));
  // Its rows stay selectable by the mouse.
  click(pNetwork->Node(4), {});
  EXPECT_EQ(m_pBar->NodeNameEdit()->text(), QStringLiteral("Node_#4"));

  // The redo follows the same pattern, with false for an edit that was applied again.
  m_host.m_aEdits.back()->Apply();
  m_host.m_aEdits.back()->Announce(notifier, false);
  EXPECT_EQ(rowTexts(), "Node_#0 Node_#3 Node_#5");
  // The selected nodes are gone, so the selection falls back to the row of their network, and the
  // node fields are greyed.
  EXPECT_EQ(m_pBar->Tree()->currentIndex(), NetworkRow(0));
  EXPECT_FALSE(m_pBar->NodeNameEdit()->isEnabled());
}

TEST_F(NetworksBarTest, UndoingThePlacedNodeThatIsSelectedLeavesTheFocusWhereThePlannerTypes) {
  CProjectNotifier notifier;
  m_pBar->FollowEdits(&notifier);
  CNetwork* pNetwork = m_host.AddNetwork("A", 2);
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  // As the map places a node: the edit, then its row; the planner selects it.
  ASSERT_TRUE(
      m_host.PerformEdit(std::make_unique<CPlaceNodeEdit>(pNetwork, 47.01, 8.01, 134.0, 91.0)));
  // The host appends each performed edit to its list, so the last one is the edit just placed and
  // the cast fits.
  auto& placed = static_cast<CPlaceNodeEdit&>(*m_host.m_aEdits.back());
  m_pBar->InsertNodeItem(placed.Node());
  m_pBar->SelectNode(placed.Node(), true);
  m_pBar->activateWindow();
  // Keyboard focus is given to widgets of the active window, so the focus checks below mean
  // nothing before this succeeds.
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_pBar.get()));
  m_pBar->FindEdit()->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), m_pBar->FindEdit());

  // The row leaves with its selection; the network is shown, and the focus
  // stays in the find line.
  placed.Revert();
  placed.Announce(notifier, true);
  // Lets queued events run, so a focus change that was merely delayed would show up in the check.
  QApplication::processEvents();
  EXPECT_EQ(ChildCount(NetworkRow(0)), 2);
  EXPECT_EQ(m_pBar->Tree()->currentIndex(), NetworkRow(0));
  EXPECT_TRUE(m_pBar->NetworkNameEdit()->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), m_pBar->FindEdit());
}

TEST_F(NetworksBarTest, ANodeOfANetworkNotShownIsDeletedWithoutTouchingTheMap) {
  CNetwork* pShown = m_host.AddNetwork("A", 2);
  CNetwork* pOther = m_host.AddNetwork("B", 2);
  ShowProject();
  m_pBar->SelectNetwork(pShown);
  // A stays the network on the map, although the selected node belongs to B.
  SelectItems({pOther->Node(0)});
  m_host.m_map.m_aCalls.clear();
  m_pBar->DeleteSelection();
  EXPECT_EQ(pOther->NodeCount(), 1u);
  EXPECT_EQ(pShown->NodeCount(), 2u);
  // Markers are addressed by index alone, so removing marker 0 for the node of B would take away
  // the marker of node 0 of A.
  EXPECT_TRUE(m_host.m_map.m_aCalls.empty());
}

TEST_F(NetworksBarTest, EditingANodeOfANetworkNotShownLeavesTheMarkersOfTheShownOneAlone) {
  CNetwork* pShown = m_host.AddNetwork("A", 2);
  CNetwork* pOther = m_host.AddNetwork("B", 2);
  ShowProject();
  m_pBar->SelectNetwork(pShown);
  const QModelIndex item = m_pBar->IndexOf(pOther->Node(1));
  // The row has a rectangle to click on only once its parent is open.
  m_pBar->ExpandNetwork(pOther);
  m_host.m_map.m_aCalls.clear();
  QTest::mouseClick(m_pBar->Tree()->viewport(), Qt::LeftButton, {},
                    m_pBar->Tree()->visualRect(item).center());
  ASSERT_EQ(m_pBar->NodeNameEdit()->text(), QStringLiteral("Node_#1"));
  m_pBar->AggregationCheck()->click();
  m_pBar->NodeNameEdit()->setText(QStringLiteral("Mast"));
  m_pBar->OnNodeNameLeft();
  EXPECT_TRUE(pOther->Node(1)->m_bAggregation);
  EXPECT_EQ(pOther->Node(1)->m_strName, "Mast");
  // Marker 1 on the map is node 1 of A, which did not change.
  EXPECT_TRUE(m_host.m_map.m_aCalls.empty()) << m_host.m_map.m_aCalls.front();
}

TEST_F(NetworksBarTest, DelAsksBeforeNodesWithMetadataGoAndNotBeforeOthers) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 3);
  // Node 1 carries metadata; nodes 0 and 2 have none.
  pNetwork->Node(1)->m_metaData.SetValue(kMetaCustomerId, "K-7");
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  // Without metadata: gone at once.
  SelectItems({pNetwork->Node(0)});
  QTest::keyClick(m_pBar->Tree(), Qt::Key_Delete);
  EXPECT_TRUE(m_host.m_aQuestions.empty());
  ASSERT_EQ(pNetwork->NodeCount(), 2u);
  // With metadata: asked; No keeps it, Yes deletes it.
  CNetworkNode* pKept = pNetwork->Node(0);
  // Guards the steps that follow: after node 0 went, the node with metadata has moved to index 0.
  ASSERT_EQ(pKept->m_metaData.GetValue(kMetaCustomerId), "K-7");
  // The fake host answers the question with this value, here No.
  m_host.m_bConfirm = false;
  SelectItems({pKept});
  QTest::keyClick(m_pBar->Tree(), Qt::Key_Delete);
  ASSERT_EQ(m_host.m_aQuestions.size(), 1u);
  // The number in the question counts the nodes with metadata that would go.
  EXPECT_EQ(m_host.m_aQuestions[0], FormatLocalised("IDS_ASK_DELETE_METADATA", 1LL));
  EXPECT_EQ(pNetwork->NodeCount(), 2u);
  EXPECT_EQ(pNetwork->Node(0), pKept);
  m_host.m_bConfirm = true;
  SelectItems({pKept});
  QTest::keyClick(m_pBar->Tree(), Qt::Key_Delete);
  // The second attempt asks again; the earlier answer is not remembered.
  EXPECT_EQ(m_host.m_aQuestions.size(), 2u);
  EXPECT_EQ(pNetwork->NodeCount(), 1u);
}

TEST_F(NetworksBarTest, TheFindLineSelectsANodeByNameOrSerialAndTheMapShowsIt) {
  CNetwork* pShown = m_host.AddNetwork("A", 3);
  CNetwork* pOther = m_host.AddNetwork("B", 2);
  // Two names contain "Pumpe", so pressing Return twice has two places to go to, in the order of
  // the list.
  pShown->Node(1)->m_strName = "Pumpe Nord";
  pShown->Node(2)->m_strName = "Pumpe Süd";
  pOther->Node(1)->m_nSerial = 4711;
  ShowProject();
  m_pBar->SelectNetwork(pShown);
  m_host.m_map.m_aCalls.clear();
  // Part of the name, letter case aside; Return again goes to the next one.
  m_pBar->FindEdit()->setFocus();
  QTest::keyClicks(m_pBar->FindEdit(), QStringLiteral("pumpe"));
  QTest::keyClick(m_pBar->FindEdit(), Qt::Key_Return);
  EXPECT_EQ(m_pBar->Tree()->currentIndex(), m_pBar->IndexOf(pShown->Node(1)));
  EXPECT_TRUE(Contains(m_host.m_map.m_aCalls, "animateMarker 1"));
  // The search goes on behind the selected node; starting over from the top would find node 1
  // again.
  QTest::keyClick(m_pBar->FindEdit(), Qt::Key_Return);
  EXPECT_EQ(m_pBar->Tree()->currentIndex(), m_pBar->IndexOf(pShown->Node(2)));
  EXPECT_TRUE(Contains(m_host.m_map.m_aCalls, "animateMarker 2"));
  // A serial number of another network: that network is shown, then the node.
  m_pBar->FindEdit()->clear();
  QTest::keyClicks(m_pBar->FindEdit(), QStringLiteral("4711"));
  QTest::keyClick(m_pBar->FindEdit(), Qt::Key_Return);
  // The serial belongs to a node of B, so the panel first makes B the current network and then
  // selects the node.
  EXPECT_EQ(m_host.m_pCurrent, pOther);
  EXPECT_EQ(m_pBar->Tree()->currentIndex(), m_pBar->IndexOf(pOther->Node(1)));
  // The last call has to be the one for the marker: index 1 means node 1 of B only after the
  // markers of B have replaced those of A.
  EXPECT_EQ(m_host.m_map.m_aCalls.back(), "animateMarker 1");
  // Nothing found: said at the field, the selection stays.
  EXPECT_FALSE(m_pBar->FindNode(QStringLiteral("Kirche")));
  EXPECT_EQ(m_pBar->LastBalloon().m_pField, m_pBar->FindEdit());
  EXPECT_EQ(m_pBar->LastBalloon().m_strText.toStdString(),
            FormatLocalised("IDS_FIND_NONE", "Kirche"));
  EXPECT_EQ(m_pBar->Tree()->currentIndex(), m_pBar->IndexOf(pOther->Node(1)));
  EXPECT_EQ(m_pBar->FindEdit()->accessibleName(), QStringLiteral("Find node"));
}

// The fake map keeps the index of the highlighted marker, with -1 for none. A marker is
// highlighted while exactly one node is selected and the map shows its network.
TEST_F(NetworksBarTest, TheNodeSelectedAloneStaysMarkedOnTheMapUntilTheSelectionChanges) {
  CNetwork* pShown = m_host.AddNetwork("A", 3);
  CNetwork* pOther = m_host.AddNetwork("B", 2);
  ShowProject();
  m_pBar->SelectNetwork(pShown);
  EXPECT_EQ(m_host.m_map.m_nHighlighted, -1);
  QTreeView* pTree = m_pBar->Tree();
  // Takes the rectangle anew for every click, since a selection can change the layout of the tree.
  const auto click = [&](CNetworkNode* pNode, Qt::KeyboardModifiers modifiers) {
    const QRect rc = pTree->visualRect(m_pBar->IndexOf(pNode));
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, modifiers, rc.center());
  };
  // By the mouse in the tree, and by the program as a click on the map does.
  click(pShown->Node(2), {});
  EXPECT_EQ(m_host.m_map.m_nHighlighted, 2);
  // SelectNode replaces the earlier selection, so node 1 is again the single one selected.
  m_pBar->SelectNode(pShown->Node(1));
  EXPECT_EQ(m_host.m_map.m_nHighlighted, 1);
  // Several nodes, a node of a network the map does not show, no selection.
  click(pShown->Node(2), Qt::ControlModifier);
  EXPECT_EQ(m_host.m_map.m_nHighlighted, -1);
  // A plain click reduces the selection to one node, which brings the highlight back after the -1
  // for two nodes.
  click(pShown->Node(0), {});
  EXPECT_EQ(m_host.m_map.m_nHighlighted, 0);
  SelectItems({pOther->Node(1)});
  EXPECT_EQ(m_host.m_map.m_nHighlighted, -1);
  // Puts a highlight back first, so that the -1 after clearing the selection is a real change.
  m_pBar->SelectNode(pShown->Node(2));
  EXPECT_EQ(m_host.m_map.m_nHighlighted, 2);
  pTree->clearSelection();
  EXPECT_EQ(m_host.m_map.m_nHighlighted, -1);
  // Found by name: marked as well as brought into view.
  m_pBar->FindEdit()->setFocus();
  QTest::keyClicks(m_pBar->FindEdit(), QStringLiteral("Node_#1"));
  QTest::keyClick(m_pBar->FindEdit(), Qt::Key_Return);
  EXPECT_EQ(m_pBar->Tree()->currentIndex(), m_pBar->IndexOf(pShown->Node(1)));
  EXPECT_EQ(m_host.m_map.m_nHighlighted, 1);
}

TEST_F(NetworksBarTest, DeleteIsNotOfferedForTheRootOrASmallTree) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 0);
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  // The tree holds the root and one empty network, so deleting would achieve nothing. With a node
  // as third item the deletion is offered.
  EXPECT_FALSE(m_pBar->CanDelete()) << "two items only";
  // Places the node directly in the network without an edit, so its row has to be inserted by
  // hand.
  CNetworkNode* pNode = pNetwork->PlaceNode(0, 1, 2, 3, 4);
  m_pBar->InsertNodeItem(pNode);
  m_pBar->SelectNetwork(pNetwork);
  EXPECT_TRUE(m_pBar->CanDelete());
  m_pBar->Tree()->clearSelection();
  // Selects the root row and nothing else; it stands for no network and no node.
  m_pBar->Tree()->selectionModel()->select(m_pBar->RootIndex(), QItemSelectionModel::Select);
  EXPECT_FALSE(m_pBar->CanDelete());
  // The Delete key obeys the same rule.
  m_pBar->Tree()->setFocus();
  QTest::keyClick(m_pBar->Tree(), Qt::Key_Delete);
  EXPECT_EQ(pNetwork->NodeCount(), 1u);
}

// The default name takes the lowest number that no node of the network uses, which need not be the
// number of nodes.
TEST_F(NetworksBarTest, DefaultNodeNamesFillTheFirstGap) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 0);
  ShowProject();
  for (int i = 0; i < 3; ++i) {
    CNetworkNode* pNode = pNetwork->PlaceNode(i, 0, 0, 0, 0);
    // The name is cleared first, so that a name the node already has cannot occupy the number
    // being looked for.
    pNode->m_strName.clear();
    pNode->m_strName = m_pBar->MakeDefaultNodeName(pNetwork);
  }
  EXPECT_EQ(pNetwork->Node(0)->m_strName, "Node_#0");
  EXPECT_EQ(pNetwork->Node(1)->m_strName, "Node_#1");
  EXPECT_EQ(pNetwork->Node(2)->m_strName, "Node_#2");
  // Frees the number 1 while 0 and 2 stay in use. The next name is therefore Node_#1, although the
  // network has four nodes by then.
  pNetwork->Node(1)->m_strName = "Pump house";
  CNetworkNode* pNext = pNetwork->PlaceNode(3, 0, 0, 0, 0);
  pNext->m_strName.clear();
  EXPECT_EQ(m_pBar->MakeDefaultNodeName(pNetwork), "Node_#1");
}

TEST_F(NetworksBarTest, SetLanguageRelabelsFieldsAndKeepsTheBuildingTypeSelection) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 1);
  ShowProject();
  // Set before the node is selected, so the list shows this type when the English text is read for
  // the comparison.
  pNetwork->Node(0)->m_nBuildingType = kWallHigh;
  SelectItems({pNetwork->Node(0)});
  const QString strEnglishType = m_pBar->BuildingTypeList()->currentText();
  StringStore().SetLanguage("deu");
  // The store already has the new language; this call makes the panel load its texts again.
  // Refilling the type list must not lose the chosen index.
  m_pBar->SetLanguage();
  EXPECT_EQ(m_pBar->RootIndex().data().toString().toStdString(),
            LoadLocalisedString(std::string("IDS_NETWORKS")));
  EXPECT_EQ(m_pBar->BuildingTypeList()->currentIndex(), kWallHigh);
  EXPECT_EQ(m_pBar->BuildingTypeList()->currentText().toStdString(),
            LoadLocalisedString(std::string("IDS_WALL_HIGH")));
  // Makes sure that the two languages differ in this text, as the checks above would prove little
  // otherwise.
  EXPECT_NE(m_pBar->BuildingTypeList()->currentText(), strEnglishType);
  EXPECT_EQ(m_pBar->AggregationCheck()->text().toStdString(),
            LoadLocalisedString(std::string("IDS_CHECKAGG")));
  StringStore().SetLanguage("eng");
}

// Rejected names are explained by a balloon that the planner can read: it
// survives the focus change that caused the check, sits below the field,
// which keeps the focus, and goes when the planner types again.
struct SNameCase {
  const char* pszName;     // for the test's name
  bool bNodeField;         // node name (else network name)
  const char* pszTyped;    // typed over the field's whole text; "" clears it
  const char* pszTitle;    // balloon title, as shown
  const char* pszTextKey;  // key of the balloon text; nullptr: pszText
  const char* pszText;
};

class NameBalloonTest : public NetworksBarTest, public ::testing::WithParamInterface<SNameCase> {};

TEST_P(NameBalloonTest, RejectedNameShowsAReadableBalloonAndKeepsTheFocus) {
  const SNameCase& c = GetParam();
  CNetwork* pFirst = m_host.AddNetwork("A", 2);
  // Supplies the taken name for the case in which network A is to be called B.
  m_host.AddNetwork("B", 0);
  ShowProject();
  m_host.m_pCurrent = pFirst;
  m_pBar->activateWindow();
  // The test checks which widget has the focus and sends keys to it, which needs an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_pBar.get()));
  if (c.bNodeField) {
    SelectItems({pFirst->Node(1)});
  } else {
    m_pBar->SelectNetwork(pFirst);
  }
  QLineEdit* pField = c.bNodeField ? m_pBar->NodeNameEdit() : m_pBar->NetworkNameEdit();
  ASSERT_TRUE(pField->isEnabled());
  pField->setFocus();
  QApplication::processEvents();
  pField->selectAll();
  // keyClicks with an empty string would type nothing and leave the old name, so an empty name is
  // made by deleting the selected text.
  if (*c.pszTyped) {
    QTest::keyClicks(pField, QString::fromUtf8(c.pszTyped));
  } else {
    QTest::keyClick(pField, Qt::Key_Backspace);
  }
  // Leaving the field with Tab runs the check of a name that is only
  // checked on leaving; a taken network name was refused while typing.
  QTest::keyClick(pField, Qt::Key_Tab);
  // Gives the focus change and whatever it queued time to run, so a balloon that vanishes with the
  // change of focus would be noticed.
  QTest::qWait(50);

  CBalloonTip* pBalloon = m_pBar->Balloon();
  ASSERT_TRUE(pBalloon->isVisible());
  EXPECT_EQ(pBalloon->Title(), QString::fromUtf8(c.pszTitle));
  const std::string strText =
      c.pszTextKey ? LoadLocalisedString(std::string(c.pszTextKey)) : c.pszText;
  EXPECT_EQ(pBalloon->Text().toStdString(), strText);
  EXPECT_EQ(pBalloon->Field(), pField);
  // Tab would have moved the focus on, so the panel has to bring it back to the refused field.
  EXPECT_EQ(QApplication::focusWidget(), pField);
  const QPoint ptBelow = pField->mapToGlobal(QPoint(0, pField->height()));
  // The balloon is a window of its own, so its top is compared in screen coordinates, with 2
  // pixels of tolerance.
  EXPECT_NEAR(pBalloon->geometry().top(), ptBelow.y(), 2);
  // The stored name is shown again and nothing reached the model.
  EXPECT_EQ(pFirst->Node(1)->m_strName, "Node_#1");
  EXPECT_EQ(pFirst->m_strName, "A");
  EXPECT_EQ(pField->text(), QString::fromLatin1(c.bNodeField ? "Node_#1" : "A"));

  // Still there a while later, also after moving the caret; typing again
  // dismisses it.
  QTest::qWait(1500);
  // End moves the caret and leaves the text as it is, so the balloon stays; X changes the text and
  // dismisses it.
  QTest::keyClick(pField, Qt::Key_End);
  EXPECT_TRUE(pBalloon->isVisible());
  // Checks the configured display time of at least five seconds directly, as waiting that long
  // would slow the test down.
  EXPECT_GE(pBalloon->ShowTimeMs(), 5000);
  QTest::keyClick(pField, Qt::Key_X);
  EXPECT_FALSE(pBalloon->isVisible());
}

// Each field is tried with a taken and with an empty name. "NODE_#0" clashes with the name of node
// 0 despite its capitals.
INSTANTIATE_TEST_SUITE_P(Names, NameBalloonTest,
                         ::testing::Values(SNameCase{"NodeNameTaken", true, "NODE_#0", "Data Error",
                                                     nullptr, "Node name must be unique"},
                                           SNameCase{"NodeNameEmpty", true, "", "Input error",
                                                     "IDS_NODENAMEEMPTY", ""},
                                           SNameCase{"NetworkNameTaken", false, "B", "Input error",
                                                     "IDS_NETWORLUNIQUE", ""},
                                           SNameCase{"NetworkNameEmpty", false, "", "Input error",
                                                     "IDS_NETWORKNAMEEMPTY", ""}),
                         [](const ::testing::TestParamInfo<SNameCase>& param) {
                           return std::string(param.param.pszName);
                         });

TEST_F(NetworksBarTest, ABalloonGoesWhenItsFieldIsGreyedByAnotherSelection) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 2);
  ShowProject();
  m_pBar->SelectNetwork(pNetwork);
  // An empty name is refused on leaving the field, which gives the balloon that this test needs.
  m_pBar->NetworkNameEdit()->clear();
  m_pBar->OnNetworkNameLeft();
  ASSERT_TRUE(m_pBar->Balloon()->isVisible());
  // Selecting a node greys the network name, so the balloon would otherwise point at a field
  // nobody can type in.
  SelectItems({pNetwork->Node(0)});
  EXPECT_FALSE(m_pBar->NetworkNameEdit()->isEnabled());
  EXPECT_FALSE(m_pBar->Balloon()->isVisible());
}

TEST_F(NetworksBarTest, ReturnInAFieldAppliesItAsLeavingItDoes) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 2);
  ShowProject();
  m_host.m_pCurrent = pNetwork;
  SelectItems({pNetwork->Node(1)});
  m_pBar->NodeNameEdit()->setFocus();
  m_pBar->NodeNameEdit()->selectAll();
  QTest::keyClicks(m_pBar->NodeNameEdit(), QStringLiteral("Cellar"));
  // Return applies the name while the focus stays in the field, so the result cannot come from
  // leaving it.
  QTest::keyClick(m_pBar->NodeNameEdit(), Qt::Key_Return);
  EXPECT_EQ(pNetwork->Node(1)->m_strName, "Cellar");
  EXPECT_EQ(m_pBar->IndexOf(pNetwork->Node(1)).data().toString(), QStringLiteral("Cellar"));
  EXPECT_TRUE(Contains(m_host.m_map.m_aCalls, "setRFNodeTitle 1 Cellar"));
  EXPECT_TRUE(m_host.m_bModified);
  // Return on a taken name refuses it like leaving does.
  m_pBar->NodeNameEdit()->selectAll();
  QTest::keyClicks(m_pBar->NodeNameEdit(), QStringLiteral("node_#0"));
  // The Enter key of the number pad has a key code of its own and has to act like Return.
  QTest::keyClick(m_pBar->NodeNameEdit(), Qt::Key_Enter);
  EXPECT_EQ(m_pBar->Balloon()->Text(), QStringLiteral("Node name must be unique"));
  EXPECT_EQ(pNetwork->Node(1)->m_strName, "Cellar");

  // The serial number is taken while typing; Return shows it as stored.
  m_pBar->SerialEdit()->setFocus();
  m_pBar->SerialEdit()->selectAll();
  // The keys are stored as 0, 0, 4 and 42 in turn. The field keeps the typed zeros until Return
  // replaces them with the stored number.
  QTest::keyClicks(m_pBar->SerialEdit(), QStringLiteral("0042"));
  QTest::keyClick(m_pBar->SerialEdit(), Qt::Key_Return);
  EXPECT_EQ(pNetwork->Node(1)->m_nSerial, 42);
  EXPECT_EQ(m_pBar->SerialEdit()->text(), QStringLiteral("42"));
}

TEST_F(NetworksBarTest, AfterDeletingANodeTheFieldsShowNoNode) {
  CNetwork* pNetwork = m_host.AddNetwork("A", 3);
  ShowProject();
  m_host.m_pCurrent = pNetwork;
  // Serial, flag and type all get values that differ from those of an empty field, so anything
  // left over from the deleted node would be seen.
  pNetwork->Node(1)->m_nSerial = 4711;
  pNetwork->Node(1)->m_bAggregation = true;
  pNetwork->Node(1)->m_nBuildingType = kWallRoof;
  SelectItems({pNetwork->Node(1)});
  ASSERT_EQ(m_pBar->NodeNameEdit()->text(), QStringLiteral("Node_#1"));
  m_pBar->DeleteSelection();
  EXPECT_FALSE(m_pBar->NodeNameEdit()->isEnabled());
  EXPECT_TRUE(m_pBar->NodeNameEdit()->text().isEmpty());
  EXPECT_TRUE(m_pBar->SerialEdit()->text().isEmpty());
  EXPECT_EQ(m_pBar->AggregationCheck()->checkState(), Qt::Unchecked);
  EXPECT_EQ(m_pBar->BuildingTypeList()->currentIndex(), m_pBar->EmptyTypeIndex());
  // Leaving the greyed fields writes nothing back.
  m_pBar->OnNodeNameLeft();
  // Both handlers run on empty, greyed fields. Taken as input, the empty name would be refused or
  // stored in a node that is not selected.
  m_pBar->OnSerialLeft();
  EXPECT_TRUE(m_pBar->SerialEdit()->text().isEmpty());
  // The node now at index 1 is the former node 2, and its name has not been overwritten by the
  // empty field.
  EXPECT_EQ(pNetwork->Node(1)->m_strName, "Node_#2");
  // Nor does a network shown after a node leave that node's values greyed.
  SelectItems({pNetwork->Node(0)});
  ASSERT_EQ(m_pBar->NodeNameEdit()->text(), QStringLiteral("Node_#0"));
  m_pBar->SelectNetwork(pNetwork);
  EXPECT_TRUE(m_pBar->NodeNameEdit()->text().isEmpty());
  EXPECT_TRUE(m_pBar->SerialEdit()->text().isEmpty());
}

TEST(EditFieldMenuTest, CaptionsDropTheMnemonicAndTheShortcut) {
  // In C++ the doubled backslash stands for one, so the text holds a backslash followed by a t and
  // not a tab character. The caption ends in front of that mark.
  EXPECT_EQ(EditMenuCaption("&Copy\\tCtrl+C"), QStringLiteral("Copy"));
  EXPECT_EQ(EditMenuCaption("Cu&t"), QStringLiteral("Cut"));
  // A doubled ampersand stands for a real one and leaves a single & in the caption, unlike the
  // single one that marks the mnemonic.
  EXPECT_EQ(EditMenuCaption("A&&B"), QStringLiteral("A&B"));
}

TEST(EditFieldMenuTest, EnabledStatesFollowSelectionClipboardAndReadOnly) {
  QLineEdit edit;
  edit.setText(QStringLiteral("abc"));
  // Paste depends on the clipboard, so it is given a text here instead of relying on what it
  // happens to hold.
  QApplication::clipboard()->setText(QStringLiteral("x"));
  // Builds a new menu for every question, so the answer reflects the field at that moment. The
  // menu is created without a parent, and the unique_ptr deletes it.
  auto state = [&edit](const char* pszName) {
    std::unique_ptr<QMenu> pMenu(CreateEditFieldMenu(&edit, nullptr));
    return pMenu->findChild<QAction*>(QString::fromLatin1(pszName))->isEnabled();
  };
  // setText leaves nothing selected, so there is nothing to copy or cut yet.
  EXPECT_FALSE(state("copy"));
  EXPECT_FALSE(state("cut"));
  EXPECT_TRUE(state("paste"));
  edit.selectAll();
  EXPECT_TRUE(state("copy"));
  EXPECT_TRUE(state("cut"));
  // Read-only forbids what would change the text, cut and paste, while copying the selection
  // remains possible.
  edit.setReadOnly(true);
  EXPECT_TRUE(state("copy"));
  EXPECT_FALSE(state("cut"));
  EXPECT_FALSE(state("paste"));
}

}  // namespace
}  // namespace mw
