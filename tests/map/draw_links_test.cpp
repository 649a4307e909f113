// Quality colours, the owning link list, the bounding box of a network and
// the links of one simulation result.
#include "map/draw_links.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "model/network.h"

namespace mw {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Pairs such as 1.7959 and 1.7961 lie just either side of a colour step, so moving that step by
// more than about 0.0001 breaks a case.
struct SColourCase {
  double dMetric;
  const char* pszColour;
};

class QualityColourTest : public ::testing::TestWithParam<SColourCase> {};

TEST_P(QualityColourTest, MapsMetricToItsColour) {
  EXPECT_EQ(QualityColour(GetParam().dMetric), GetParam().pszColour) << GetParam().dMetric;
}

// The lowest colour includes 1.0 itself, and 1.0000001 already takes the next one. Anything below
// 1.0, even a negative metric, gets the colour of 1.0, while infinity and NaN both fall to the
// yellow used from 5.0 upwards.
INSTANTIATE_TEST_SUITE_P(
    Scale, QualityColourTest,
    ::testing::Values(
        SColourCase{1.0, "#00ff00"}, SColourCase{1.0000001, "#40ff00"}, SColourCase{1.5, "#40ff00"},
        SColourCase{1.7959, "#40ff00"}, SColourCase{1.7961, "#80ff00"}, SColourCase{2.0, "#80ff00"},
        SColourCase{2.5959, "#80ff00"}, SColourCase{2.5961, "#a0ff00"}, SColourCase{3.0, "#a0ff00"},
        SColourCase{3.3961, "#c0ff00"}, SColourCase{4.1961, "#e0ff00"},
        SColourCase{4.9959, "#e0ff00"}, SColourCase{4.9961, "#f0ff00"},
        SColourCase{4.999, "#f0ff00"}, SColourCase{5.0, "#ffff00"}, SColourCase{250.0, "#ffff00"},
        SColourCase{kInf, "#ffff00"},
        // Metrics below the engine's range (DI files) and NaN.
        SColourCase{0.5, "#00ff00"}, SColourCase{0.01, "#00ff00"}, SColourCase{-3.0, "#00ff00"},
        SColourCase{std::numeric_limits<double>::quiet_NaN(), "#ffff00"}));

TEST(DrawLinkArray, CopiesAreDeepAndRemoveAllEmpties) {
  CQXDrawLinkArray a;
  a.Add(_tagDrawLink(1, 2, 3, 4, "#00ff00", 1.0, 2.5));
  a.Add(_tagDrawLink(5, 6, 7, 8, "#C0C0C0", 0.1, 1.0));

  CQXDrawLinkArray b(a);
  ASSERT_EQ(b.GetSize(), 2u);
  EXPECT_EQ(b, a);
  // Different addresses show that the copy holds its own elements; the edits to b below must
  // therefore leave a unchanged.
  EXPECT_NE(&b[0], &a[0]);
  b[0].strokeColor = "#ffff00";
  b[1].lat1 = -1;
  EXPECT_EQ(a[0].strokeColor, "#00ff00");
  EXPECT_EQ(a[1].lat1, 5.0);

  CQXDrawLinkArray c;
  // Three elements, one more than a has, so the assignment has to drop an element as well as
  // overwrite the others.
  c.Add(_tagDrawLink());
  c.Add(_tagDrawLink());
  c.Add(_tagDrawLink());
  c = a;  // assignment takes the other's size
  EXPECT_EQ(c.GetSize(), 2u);
  EXPECT_EQ(c, a);

  c.RemoveAll();
  EXPECT_TRUE(c.IsEmpty());
  // Emptying c must not touch a, which shows that assignment, like the copy constructor, shares no
  // elements.
  EXPECT_EQ(a.GetSize(), 2u);
  // A null pointer is refused, so c is still empty here and index 0 is out of range.
  EXPECT_THROW(c.Add(std::unique_ptr<_tagDrawLink>()), std::invalid_argument);
  EXPECT_THROW((void)c[0], std::out_of_range);
}

// The new node's index is the current node count, so nodes are numbered 0, 1, 2 in call order. The
// matrix rows and columns used in the tests below rely on that numbering.
void AddNode(CNetwork& net, double dLat, double dLng) {
  net.PlaceNode(static_cast<int32_t>(net.NodeCount()), dLat, dLng, 0.0, 0.0);
}

TEST(NetworkBoundingBox, SpansAllNodes) {
  CNetwork net;
  EXPECT_EQ(NetworkBoundingBox(net), kEmptyLinkBox);

  AddNode(net, 48.25, 9.5);
  // The box puts longitude before latitude, the reverse of AddNode's arguments. One node gives
  // spans of zero, and 9.5 and 48.25 are exact as floats, so plain equality works.
  EXPECT_EQ(NetworkBoundingBox(net), (LinkBox{9.5f, 48.25f, 0.f, 0.f}));

  // The minimums come from different nodes: latitude 48.0 from this one, longitude 9.0 from the
  // next. The spans are then 10.0 - 9.0 = 1.0 and 48.5 - 48.0 = 0.5.
  AddNode(net, 48.0, 10.0);
  AddNode(net, 48.5, 9.0);
  const LinkBox box = NetworkBoundingBox(net);
  EXPECT_FLOAT_EQ(box[kBoxMinLongitude], 9.0f);
  EXPECT_FLOAT_EQ(box[kBoxMinLatitude], 48.0f);
  EXPECT_FLOAT_EQ(box[kBoxLongitudeSpan], 1.0f);
  EXPECT_FLOAT_EQ(box[kBoxLatitudeSpan], 0.5f);
}

// Three nodes; each case sets the metrics and flows of the pair (1, 0) and
// leaves the other pairs without link (metric 3, no flow).
struct SPairCase {
  // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* pszName;
  double m10, m01, f10, f01;
  bool bLink;
  // Not read when bLink is false, because the test returns before it compares colour and width.
  const char* pszColour;
  // Mean of the two flows divided by the data rate, plus 1: flows 8 and 4 give 6 / 4 + 1 = 2.5.
  double dWeight;  // with data rate 4
};

class ResultLinksPairTest : public ::testing::TestWithParam<SPairCase> {};

TEST_P(ResultLinksPairTest, PairRule) {
  const SPairCase& c = GetParam();
  CNetwork net;
  net.m_nDataRate = 4;
  AddNode(net, 50.0, 8.0);
  AddNode(net, 51.0, 9.0);
  AddNode(net, 52.0, 10.0);
  arma::mat M(3, 3, arma::fill::value(3.0));
  M.diag().fill(kInf);
  arma::mat F(3, 3, arma::fill::zeros);
  M(1, 0) = c.m10;
  M(0, 1) = c.m01;
  F(1, 0) = c.f10;
  F(0, 1) = c.f01;

  const CQXDrawLinkArray links = BuildResultLinks(M, F, net, 0.1);
  // Must be fatal on a mismatch, since the checks below index element 0.
  ASSERT_EQ(links.GetSize(), c.bLink ? 1u : 0u);
  if (links.IsEmpty()) return;
  // From the larger index to the smaller.
  EXPECT_EQ(links[0].lat1, 51.0);
  EXPECT_EQ(links[0].lng1, 9.0);
  EXPECT_EQ(links[0].lat2, 50.0);
  EXPECT_EQ(links[0].lng2, 8.0);
  EXPECT_EQ(links[0].strokeColor, c.pszColour);
  EXPECT_EQ(links[0].strokeOpacity, 0.1);
  EXPECT_DOUBLE_EQ(links[0].strokeWeight, c.dWeight);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ResultLinksPairTest,
    ::testing::Values(
        SPairCase{"BadMetricNoFlow", 3.0, 3.0, 0.0, 0.0, false, "", 0.0},
        SPairCase{"MetricTwoIsNotGood", 2.0, 2.0, 0.0, 0.0, false, "", 0.0},
        SPairCase{"FlowOneDirection", 3.0, 3.0, 0.5, 0.0, true, "#a0ff00", 0.25 / 4 + 1},
        SPairCase{"FlowOtherDirection", 3.0, 3.0, 0.0, 0.5, true, "#a0ff00", 0.25 / 4 + 1},
        SPairCase{"GoodMetricNoFlowIsGrey", 1.5, 1.5, 0.0, 0.0, true, "#C0C0C0", 1.0},
        SPairCase{"GoodInOneDirectionOnly", 1.9, 4.0, 0.0, 0.0, true, "#C0C0C0", 1.0},
        SPairCase{"SmallerMetricColours", 4.5, 1.0, 8.0, 4.0, true, "#00ff00", 6.0 / 4 + 1},
        SPairCase{"SmallerMetricColoursOtherSide", 1.0, 4.5, 8.0, 4.0, true, "#00ff00",
                  6.0 / 4 + 1},
        SPairCase{"NoLinkButTrafficIsYellow", kInf, kInf, 2.0, 2.0, true, "#ffff00", 2.0 / 4 + 1},
        SPairCase{"NegativeFlowIsNoTraffic", 3.0, 3.0, -1.0, 0.0, false, "", 0.0}),
    [](const auto& tpi) { return std::string(tpi.param.pszName); });

TEST(ResultLinks, EveryPairOnceInLoopOrder) {
  CNetwork net;
  // Node i gets latitude 40 + i, so a link's latitudes reveal which two nodes it joins.
  for (int i = 0; i < 4; ++i) AddNode(net, 40.0 + i, 7.0 + i);
  arma::mat M(4, 4, arma::fill::value(1.0));
  M.diag().fill(kInf);
  arma::mat F(4, 4, arma::fill::zeros);
  F(3, 1) = 100.0;  // one loaded link among grey ones

  // The opacity argument is left out here, and the links are expected to have 1.0.
  const CQXDrawLinkArray links = BuildResultLinks(M, F, net);
  // Pairs (j, i), j outer: (1,0) (2,0) (2,1) (3,0) (3,1) (3,2).
  const int aExpected[][2] = {{1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 2}};
  ASSERT_EQ(links.GetSize(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(links[k].lat1, 40.0 + aExpected[k][0]) << k;
    EXPECT_EQ(links[k].lat2, 40.0 + aExpected[k][1]) << k;
    EXPECT_EQ(links[k].strokeOpacity, 1.0);
  }
  // The pair list must follow the same order as the links, so that index k means the same pair in
  // both.
  const auto aPairs = ResultLinkPairs(M, F);
  ASSERT_EQ(aPairs.size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(aPairs[k].first, static_cast<uint32_t>(aExpected[k][0])) << k;
    EXPECT_EQ(aPairs[k].second, static_cast<uint32_t>(aExpected[k][1])) << k;
  }
  EXPECT_EQ(links[4].strokeColor, "#00ff00");
  // Index 4 is pair (3, 1). Its flow of 100 runs one way only, so the mean is 50; the data rate
  // was not set on this network and is expected to be 100, giving 1.5.
  EXPECT_DOUBLE_EQ(links[4].strokeWeight, 50.0 / 100.0 + 1.0);
  EXPECT_EQ(links[0].strokeColor, "#C0C0C0");
}

TEST(ResultLinks, SingleNodeAndEmptyResultGiveNoLinks) {
  CNetwork net;
  AddNode(net, 1.0, 2.0);
  EXPECT_TRUE(BuildResultLinks(arma::mat(1, 1, arma::fill::value(kInf)),
                               arma::mat(1, 1, arma::fill::zeros), net)
                  .IsEmpty());
  // Empty matrices are accepted although the network has a node, unlike the other size mismatches,
  // which throw.
  EXPECT_TRUE(BuildResultLinks(arma::mat(), arma::mat(), net).IsEmpty());
}

TEST(ResultLinks, ZeroDataRateKeepsBaseWidth) {
  CNetwork net;
  net.m_nDataRate = 0;
  AddNode(net, 1.0, 2.0);
  AddNode(net, 1.5, 2.5);
  arma::mat M = {{kInf, 1.0}, {1.0, kInf}};
  arma::mat F = {{0.0, 10.0}, {10.0, 0.0}};
  const CQXDrawLinkArray links = BuildResultLinks(M, F, net);
  ASSERT_EQ(links.GetSize(), 1u);
  // The mean flow is 10, but with a zero data rate the flow term is dropped instead of dividing by
  // zero.
  EXPECT_EQ(links[0].strokeWeight, 1.0);
}

TEST(ResultLinks, MismatchedShapesAreRejected) {
  CNetwork net;
  AddNode(net, 1.0, 2.0);
  AddNode(net, 1.5, 2.5);
  const arma::mat M2(2, 2, arma::fill::ones);
  EXPECT_THROW(BuildResultLinks(arma::mat(2, 3, arma::fill::ones), arma::mat(3, 3), net),
               std::invalid_argument);
  // The metrics fit the two nodes here, so only the shape of the flow matrix can cause the
  // rejection.
  EXPECT_THROW(BuildResultLinks(M2, arma::mat(1, 2, arma::fill::zeros), net),
               std::invalid_argument);
  // Both matrices agree with each other but describe three nodes, while the network has two.
  EXPECT_THROW(
      BuildResultLinks(arma::mat(3, 3, arma::fill::ones), arma::mat(3, 3, arma::fill::zeros), net),
      std::invalid_argument);
}

struct SCheckCase {
  const char* pszName;
  arma::mat M;
  arma::mat F;
  bool bPasses;
};

TEST(PacketRepetitionCheck, Table) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Passing takes at least one finite metric below 10 and at least one finite flow. A flow of zero
  // counts as finite, so the first case passes; 9.99 is low enough and 10.0 is not. In the sixth
  // case the single 3.0 among infinities and NaNs suffices.
  const SCheckCase aCases[] = {
      {"GoodMetricAndFlow", {{kInf, 9.99}, {9.99, kInf}}, {{0, 0}, {0, 0}}, true},
      {"MetricTenIsTooHigh", {{kInf, 10.0}, {10.0, kInf}}, {{0, 1}, {1, 0}}, false},
      {"OnlyInfiniteMetrics", {{kInf, kInf}, {kInf, kInf}}, {{0, 1}, {1, 0}}, false},
      {"NaNMetricsDoNotCount", {{kNaN, kNaN}, {kNaN, kNaN}}, {{0, 1}, {1, 0}}, false},
      {"NoFiniteFlow", {{kInf, 1.0}, {1.0, kInf}}, {{kInf, kNaN}, {kNaN, kInf}}, false},
      {"OneFiniteFlowIsEnough", {{kInf, 1.0}, {1.0, kInf}}, {{kInf, kNaN}, {3.0, kInf}}, true},
      {"EmptyMatrices", arma::mat(), arma::mat(), false},
  };
  for (const SCheckCase& c : aCases) {
    EXPECT_EQ(PassesPacketRepetitionCheck(c.M, c.F), c.bPasses) << c.pszName;
  }
}

}  // namespace
}  // namespace mw
