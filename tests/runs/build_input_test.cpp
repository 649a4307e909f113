// Engine input from a network; order and ranks of result rows.
#include "runs/build_input.h"

#include <gtest/gtest.h>

#include <armadillo>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <ostream>
#include <vector>

#include "model/network.h"
#include "model/node_position.h"
#include "text/string_store.h"

namespace mw {
namespace {

// Tests how a network becomes engine input and how result rows are sorted and ranked. Networks are
// put together in memory with AddNode and handed to BuildSimulationInput, whose positions,
// attenuations and index lists, or whose exception for an impossible position, are compared with
// values worked out by hand. Result tables come from Table, go through OrderResultRows and only
// then to ComputeResultRanks, because ranks are expected per displayed row. The language of
// StringStore is shared state, so the tests that read message text set it first.
void AddNode(CNetwork& net, double dLat, double dLng, double dWorldX, double dWorldY, int32_t nType,
             bool bAggregation) {
  auto pNode = std::make_unique<CNetworkNode>();
  pNode->m_dLatitude = dLat;
  pNode->m_dLongitude = dLng;
  pNode->m_dWorldX = dWorldX;
  pNode->m_dWorldY = dWorldY;
  pNode->m_nBuildingType = nType;
  pNode->m_bAggregation = bAggregation;
  pNode->m_pNetwork = &net;
  net.m_aNodes.push_back(std::move(pNode));
}

// Positions a project file may hold: on the edges of the ranges they count as
// places; beyond them, or not finite, they are refused with the node named.
struct SPositionCase {
  const char* pszName;
  double dLat, dLng, dWorldX;
  // False means that BuildSimulationInput must throw for a node placed here.
  bool bPossible;
};

class NodePositionTest : public testing::TestWithParam<SPositionCase> {};

// Node 0 is always possible and node 1 carries the case, so the expected index 1 proves that the
// search reports the offending node and not simply the first one.
TEST_P(NodePositionTest, IsRefusedByTheRunsWhenImpossible) {
  const SPositionCase& c = GetParam();
  StringStore().SetLanguage("eng");
  CNetwork net;
  net.m_strName = "Dorf";
  AddNode(net, 47.0, 8.0, 133.0, 90.0, kWallLow, true);
  AddNode(net, c.dLat, c.dLng, c.dWorldX, 90.0, kWallLow, false);
  net.m_aNodes[1]->m_strName = "Scheune";
  EXPECT_EQ(HasPossiblePosition(*net.Node(1)), c.bPossible);
  if (c.bPossible) {
    EXPECT_EQ(FirstImpossibleNode(net), std::nullopt);
    EXPECT_NO_THROW(BuildSimulationInput(net));
    return;
  }
  EXPECT_EQ(FirstImpossibleNode(net), std::optional<size_t>(1));
  try {
    BuildSimulationInput(net);
    // Reached only when nothing was thrown; without it a missing exception would let the case
    // pass.
    ADD_FAILURE() << "the input was built";
  } catch (const CImpossiblePositionError& e) {
    EXPECT_EQ(e.m_nNode, 1u);
    const std::string strWhat = e.what();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the coordinates that follow in the text are left open here.
    EXPECT_EQ(strWhat.rfind("Node \"Scheune\" of network \"Dorf\" has an impossible position", 0),
              0u)
        << strWhat;
  }
}

// Comparisons with NaN are false, so a range check that only asks whether a value lies beyond a
// limit would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The two edge cases together touch both limits of latitude and of longitude. Each refused case
// spoils exactly one value, so a failure points to one coordinate. The names become part of the
// test names and must be unique, without blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodePositionTest,
    testing::Values(SPositionCase{"Ordinary", 47.5, 8.5, 133.0, true},
                    SPositionCase{"Edges", -90.0, 180.0, 133.0, true},
                    SPositionCase{"OtherEdges", 90.0, -180.0, 133.0, true},
                    SPositionCase{"Latitude91", 91.0, 8.0, 133.0, false},
                    SPositionCase{"HugeLatitude", 1e300, 8.0, 133.0, false},
                    SPositionCase{"NaNLatitude", kNaN, 8.0, 133.0, false},
                    SPositionCase{"NaNLongitude", 47.0, kNaN, 133.0, false},
                    SPositionCase{"Longitude500", 47.0, 500.0, 133.0, false},
                    SPositionCase{"InfiniteLongitude", 47.0, -kInf, 133.0, false},
                    SPositionCase{"InfiniteWorldX", 47.0, 8.0, kInf, false}),
    [](const testing::TestParamInfo<SPositionCase>& p) { return p.param.pszName; });

TEST(BuildSimulationInput, ImpossiblePositionTextIsInTheChosenLanguage) {
  CNetwork net;
  net.m_strName = "Dorf";
  AddNode(net, 1e300, 500.0, 133.0, 90.0, kWallLow, false);
  // Only the latitude is out of range here, yet the text is expected to show both coordinates.
  AddNode(net, 91.25, -8.5, 133.0, 90.0, kWallLow, false);
  net.m_aNodes[0]->m_strName = "Turm";
  net.m_aNodes[1]->m_strName = "Mast";
  StringStore().SetLanguage("deu");
  EXPECT_EQ(
      ImpossiblePositionText(net, 0),
      "Knoten \"Turm\" im Netzwerk \"Dorf\" hat eine unmögliche Position (Breite 1e+300, Länge "
      "500); Breiten liegen zwischen -90 und 90 Grad, Längen zwischen -180 und 180 Grad.");
  // The German text writes its numbers with the decimal comma.
  EXPECT_NE(ImpossiblePositionText(net, 1).find("(Breite 91,25, Länge -8,5)"), std::string::npos)
      << ImpossiblePositionText(net, 1);
  // The same node gives other words and a decimal point after the switch, so the text must follow
  // the language in force at the call.
  StringStore().SetLanguage("eng");
  EXPECT_NE(ImpossiblePositionText(net, 1).find("(latitude 91.25, longitude -8.5)"),
            std::string::npos)
      << ImpossiblePositionText(net, 1);
}

// The mean latitude is (46 + 48 + 50) / 3 = 48 degrees, which makes one world unit about 104748 m.
// Node 1 lies 0.01 and -0.02 units from node 0, so it lands near 1047 m and -2095 m.
TEST(BuildSimulationInput, PositionsUseTheMeanLatitudeScaleRelativeToNodeZero) {
  CNetwork net;
  net.m_nBand = kBand869;
  net.m_nMinAggNodes = 2;
  net.m_nMaxAggNodes = 3;
  net.m_nDataRate = 250;
  AddNode(net, 46.0, 8.0, 133.0, 90.0, kWallLow, false);
  AddNode(net, 48.0, 8.1, 133.01, 89.98, kWallRoof, true);
  AddNode(net, 50.0, 8.2, 132.99, 90.02, kWallMiddle, true);
  const SimulationInput in = BuildSimulationInput(net);
  const double dScale =
      2.0 * std::numbers::pi * 6378137.0 * std::cos(48.0 * std::numbers::pi / 180.0) / 256.0;
  ASSERT_EQ(in.nodePositions.n_rows, 3u);
  ASSERT_EQ(in.nodePositions.n_cols, 2u);
  // Node 0 is the origin, and subtracting a value from itself leaves exactly zero, so no tolerance
  // is needed.
  EXPECT_EQ(in.nodePositions(0, 0), 0.0);
  EXPECT_EQ(in.nodePositions(0, 1), 0.0);
  // 133.01 - 133.0 is not exactly 0.01 in binary, hence a tolerance, here about a tenth of a
  // millimetre.
  EXPECT_NEAR(in.nodePositions(1, 0), 0.01 * dScale, 1e-9 * dScale);
  EXPECT_NEAR(in.nodePositions(1, 1), -0.02 * dScale, 1e-9 * dScale);
  EXPECT_NEAR(in.nodePositions(2, 0), -0.01 * dScale, 1e-9 * dScale);
  EXPECT_NEAR(in.nodePositions(2, 1), 0.02 * dScale, 1e-9 * dScale);
  EXPECT_EQ(in.channelBandwidth, 250000.0);
  EXPECT_EQ(in.minSetSize, 2);
  EXPECT_EQ(in.maxSetSize, 3);
  EXPECT_EQ(in.dataRate, 250u);
  // Indices of the flagged nodes, in node order.
  EXPECT_TRUE(arma::all(in.aggregationIndices == arma::urowvec{1, 2}));
  EXPECT_TRUE(arma::all(in.nodeBuildingTypes == arma::rowvec{0, 4, 1}));
}

TEST(BuildSimulationInput, SameCoordinatesGiveZeroPositionsAndNoFlagNoIndices) {
  CNetwork net;
  for (int i = 0; i < 4; ++i) AddNode(net, 47.3, 8.5, 134.0, 89.5, kWallLow, false);
  const SimulationInput in = BuildSimulationInput(net);
  // On a matrix arma::all answers per column; flattening it first gives a single answer.
  EXPECT_TRUE(arma::all(arma::vectorise(in.nodePositions) == 0.0));
  EXPECT_EQ(in.aggregationIndices.n_elem, 0u);
}

struct SAttenuationCase {
  int32_t nBand;
  int32_t nType;
  double dExpectedDb;
  double dExpectedBandwidth;
};

// GoogleTest finds this overload through the argument's namespace and prints its text when a case
// fails.
void PrintTo(const SAttenuationCase& c, std::ostream* os) {
  *os << "band " << c.nBand << " type " << c.nType;
}

class AttenuationTest : public testing::TestWithParam<SAttenuationCase> {};

TEST_P(AttenuationTest, ByBandAndBuildingType) {
  const SAttenuationCase& c = GetParam();
  CNetwork net;
  net.m_nBand = c.nBand;
  AddNode(net, 47.0, 8.0, 134.0, 89.0, kWallLow, true);
  // Node 1 alone carries the tested type; it shares node 0's place, so nothing but band and type
  // varies between cases.
  AddNode(net, 47.0, 8.0, 134.0, 89.0, c.nType, false);
  const SimulationInput in = BuildSimulationInput(net);
  EXPECT_EQ(in.nodeAttenuations(1), c.dExpectedDb);
  EXPECT_EQ(in.nodeBuildingTypes(1), static_cast<double>(c.nType));
  EXPECT_EQ(in.channelBandwidth, c.dExpectedBandwidth);
}

// Band 1 expects 10, 20 and 40 dB for types 0 to 2 and the wide channel. Bands 0, 2 and -1 share
// the other set, so an unknown band falls back to it. Types without an entry, such as 7, attenuate
// by 0 but are still passed on unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, AttenuationTest,
    testing::Values(SAttenuationCase{1, 0, 10, 250000}, SAttenuationCase{1, 1, 20, 250000},
                    SAttenuationCase{1, 2, 40, 250000}, SAttenuationCase{1, 3, 0, 250000},
                    SAttenuationCase{1, 4, 0, 250000}, SAttenuationCase{1, 7, 0, 250000},
                    SAttenuationCase{0, 0, 14, 50000}, SAttenuationCase{0, 1, 8, 50000},
                    SAttenuationCase{0, 2, 14, 50000}, SAttenuationCase{0, 3, 0, 50000},
                    SAttenuationCase{0, 4, 0, 50000}, SAttenuationCase{2, 1, 8, 50000},
                    SAttenuationCase{-1, 2, 14, 50000}));

// A result table from (set, queue) rows; column 1 and 2 carry the row's
// evaluation index so that the test sees whole rows move.
SimulationResultSet Table(const std::vector<std::pair<std::vector<double>, double>>& aRows) {
  SimulationResultSet t(aRows.size(), kResultColumns);
  for (size_t r = 0; r < aRows.size(); ++r) {
    t.Cell(r, 0) = arma::rowvec(aRows[r].first);
    t.Cell(r, 1) = arma::mat(2, 2, arma::fill::value(static_cast<double>(r)));
    // The offset of 100 tells this column from the one before, so swapped columns would show.
    t.Cell(r, 2) = arma::mat(2, 2, arma::fill::value(100.0 + r));
    t.Cell(r, 3) = arma::mat(1, 1, arma::fill::value(aRows[r].second));
  }
  return t;
}

struct SOrderCase {
  const char* pszName;
  std::vector<std::pair<std::vector<double>, double>> aRows;
  std::vector<double> expectedOrder;  // evaluation index of each display row
  // Rank of each displayed row, counted from 1.
  std::vector<double> expectedRanks;
};

void PrintTo(const SOrderCase& c, std::ostream* os) {
  *os << c.pszName;
}

// In SizeBeforeQueue the single-node sets come first, 40 before 50, then the pairs, 1 before 5,
// giving rows 2, 1, 3, 0. Ranked by queue alone, 40, 50, 1, 5 become 3, 4, 1, 2. Tied queues still
// get distinct ranks, handed out in list order.
std::vector<SOrderCase> OrderCases() {
  return {
      {"Empty", {}, {}, {}},
      {"SameSizeByQueue", {{{0}, 30.0}, {{1}, 10.0}, {{2}, 20.0}}, {1, 2, 0}, {1, 2, 3}},
      // Fewer aggregation nodes first, even with a larger queue; ranks still
      // follow the queue alone.
      {"SizeBeforeQueue",
       {{{0, 1}, 5.0}, {{0}, 50.0}, {{1}, 40.0}, {{1, 2}, 1.0}},
       {2, 1, 3, 0},
       {3, 4, 1, 2}},
      // Equal keys keep their evaluation order.
      {"TiesKeepEvaluationOrder", {{{0}, 7.0}, {{1}, 7.0}, {{2}, 7.0}}, {0, 1, 2}, {1, 2, 3}},
      {"NaNQueueLast", {{{0}, arma::datum::nan}, {{1}, 3.0}}, {1, 0}, {1, 2}},
      // Queues equal up to rounding (another machine's last bits) count as
      // equal and keep evaluation order, in the list and in the ranks.
      {"RoundingTiesKeepEvaluationOrder",
       {{{0}, 7.0 * (1 + 1e-12)}, {{1}, 7.0}, {{2}, 7.0 * (1 - 1e-12)}},
       {0, 1, 2},
       {1, 2, 3}},
      // A tie run is measured from its first entry: 1e-8 apart is no tie.
      {"ApartBy1e8IsNoTie", {{{0}, 7.0 * (1 + 1e-8)}, {{1}, 7.0}}, {1, 0}, {1, 2}},
      {"RoundingTieAcrossSizesRanksInListOrder",
       {{{0, 1}, 7.0 * (1 - 1e-12)}, {{0}, 7.0}},
       {1, 0},
       {1, 2}},
  };
}

class OrderTest : public testing::TestWithParam<SOrderCase> {};

TEST_P(OrderTest, RowsAndRanks) {
  const SOrderCase& c = GetParam();
  const SimulationResultSet ordered = OrderResultRows(Table(c.aRows));
  ASSERT_EQ(ordered.n_rows, c.expectedOrder.size());
  for (size_t k = 0; k < c.expectedOrder.size(); ++k) {
    // The order is stored as double to compare directly with cell contents; here it serves as an
    // index again.
    const size_t r = static_cast<size_t>(c.expectedOrder[k]);
    // A tolerance of 0 asks for exact equality, and sets of different length compare as unequal.
    EXPECT_TRUE(arma::approx_equal(ordered(k, 0), arma::rowvec(c.aRows[r].first), "absdiff", 0.0));
    EXPECT_EQ(ordered(k, 1)(0), c.expectedOrder[k]);
    EXPECT_EQ(ordered(k, 2)(0), 100.0 + c.expectedOrder[k]);
  }
  // Ranks are taken from the ordered table because ties are settled by list position.
  const ResultRanks ranks = ComputeResultRanks(ordered);
  ASSERT_EQ(ranks.n_elem, c.expectedRanks.size());
  for (size_t k = 0; k < c.expectedRanks.size(); ++k)
    EXPECT_EQ(ranks(k), c.expectedRanks[k]) << "row " << k;
}

INSTANTIATE_TEST_SUITE_P(Table, OrderTest, testing::ValuesIn(OrderCases()),
                         [](const auto& tpi) { return std::string(tpi.param.pszName); });

}  // namespace
}  // namespace mw
