// DI file reading (token rule), serial matching and the DI link view.
#include "runs/di_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "engine/debug_output.h"
#include "model/network.h"
#include "model/project_file.h"
#include "resources/string_table.h"
#include "text/output_text.h"
#include "text/string_store.h"

namespace mw {

// Reads a decimal integer from the front of the token and ignores whatever follows it: " -12abc"
// gives -12. An empty token, or one with no digit after the optional sign, gives 0, so the caller
// cannot tell those from a real 0. Values outside the int32 range are clamped to its nearest end.
int32_t DiTokenToInt(std::string_view strToken) {
  size_t i = 0;
  // The C locale's white space: blank, \t, \n, \v, \f, \r.
  while (i < strToken.size() &&
         (strToken[i] == ' ' || (strToken[i] >= '\t' && strToken[i] <= '\r'))) {
    ++i;
  }
  bool bNegative = false;
  if (i < strToken.size() && (strToken[i] == '+' || strToken[i] == '-')) {
    bNegative = strToken[i] == '-';
    ++i;
  }
  // Accumulate in 64 bits and stop growing once past the int32 range, so
  // any number of digits is read without overflow.
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  int64_t nValue = 0;
  for (; i < strToken.size() && strToken[i] >= '0' && strToken[i] <= '9'; ++i) {
    // The value may grow by one more digit while it still equals kLimit, so it peaks near 21.5
    // billion, far inside 64 bits. Later digits are skipped without changing the result, which is
    // past the range already and gets clamped below.
    if (nValue <= kLimit) nValue = nValue * 10 + (strToken[i] - '0');
  }
  if (bNegative) {
    nValue = -nValue;
    return nValue < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                        : static_cast<int32_t>(nValue);
  }
  return nValue > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                      : static_cast<int32_t>(nValue);
}

namespace {

// The rest of a line with the token rule: token(d) is the value of the text
// before the first d in the rest, which then loses the token and the
// delimiter; without d the value is 0 and the rest stays as it is.
//
// The position of the next delimiter of each kind is remembered: the rest
// only loses characters at its front, so a position found once stays the
// first one until the rest moves past it. That keeps a line linear in its
// length however many delimiters it lacks.
class CLineRest {
 public:
  explicit CLineRest(std::string_view strLine) : m_strLine(strLine) {}

  // Only '/' and ';' may be passed, because any other character would share the remembered
  // position of the semicolon.
  int32_t Take(char cDelimiter) {
    SFound& found = cDelimiter == '/' ? m_slash : m_semicolon;
    if (!found.bValid || (found.nPos != std::string_view::npos && found.nPos < m_nStart)) {
      found.nPos = m_strLine.find(cDelimiter, m_nStart);
      found.bValid = true;
    }
    if (found.nPos == std::string_view::npos) return 0;
    const int32_t nValue = DiTokenToInt(m_strLine.substr(m_nStart, found.nPos - m_nStart));
    // The start moves at most to the end of the line, so Size() cannot wrap below zero.
    m_nStart = found.nPos + 1;
    return nValue;
  }
  size_t Size() const { return m_strLine.size() - m_nStart; }

 private:
  struct SFound {
    // Tells "not searched yet" from "searched and not found", as nPos is npos in both cases.
    bool bValid = false;
    size_t nPos = std::string_view::npos;
  };
  std::string_view m_strLine;
  size_t m_nStart = 0;
  SFound m_slash;
  SFound m_semicolon;
};

}  // namespace

// Takes client serial, parent serial, then serial/metric pairs, each field closed by its
// delimiter. "7;3;12/256;" gives client 7, parent 3 and neighbour 12 with raw metric 256. In
// "7;3;12/256" the last metric has no semicolon and is read as 0.
ClientDAGInfos ParseDiLine(std::string_view strLine) {
  ClientDAGInfos info;
  CLineRest rest(strLine);
  info.m_nClientSerial = rest.Take(';');
  info.m_nParentSerial = rest.Take(';');
  // A rest of four characters or fewer counts as the end of the line and yields no neighbour.
  while (rest.Size() > 4) {
    const size_t nBefore = rest.Size();
    NodeItemWithMetric item;
    item.m_nSerial = rest.Take('/');
    item.m_nRawMetric = rest.Take(';');
    // When neither delimiter is left, both calls return 0 and consume nothing; without this exit
    // the loop would never end.
    if (rest.Size() >= nBefore) break;
    info.m_aNeighbours.push_back(item);
  }
  return info;
}

// Gives one entry per line in file order. A blank line also yields an entry, with both serials 0
// and no neighbours.
std::vector<ClientDAGInfos> ParseDiText(std::string_view strText) {
  std::vector<ClientDAGInfos> aLines;
  // One allocation for all lines, not a doubling vector.
  const size_t nBreaks = static_cast<size_t>(std::count(strText.begin(), strText.end(), '\n'));
  // A last line without a line feed counts too: "a\nb" has one break and two lines, "a\n" one
  // break and one line. The limit is checked on this count before memory is reserved.
  const size_t nLines = nBreaks + (!strText.empty() && strText.back() != '\n' ? 1 : 0);
  if (nLines > kDiMaxLines) {
    throw std::length_error(
        FormatLocalised("IDS_DI_TOO_MANY_LINES", static_cast<long long>(kDiMaxLines)));
  }
  aLines.reserve(nLines);
  size_t nBlank = 0;
  while (!strText.empty()) {
    const size_t nEnd = strText.find('\n');
    std::string_view line = strText.substr(0, nEnd);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The carriage return is already gone here, so an empty line with a Windows line ending counts
    // as blank too.
    if (line.empty() && ++nBlank > kDiMaxBlankLines) {
      throw std::length_error(
          FormatLocalised("IDS_DI_TOO_MANY_BLANK_LINES", static_cast<long long>(kDiMaxBlankLines)));
    }
    aLines.push_back(ParseDiLine(line));
    if (nEnd == std::string_view::npos) break;
    strText.remove_prefix(nEnd + 1);
  }
  return aLines;
}

// Both kinds of failure return nullopt and put their text in pReason, but only an exceeded line
// limit fills pLimit, which lets the caller tell it from a read error. Either pointer may be null.
// An empty file gives an empty list, not nullopt.
std::optional<std::vector<ClientDAGInfos>> ReadDiFile(const std::string& strPath,
                                                      std::string* pReason, std::string* pLimit) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWholeFile(strPath);
  } catch (const std::exception& e) {
    if (pReason != nullptr) *pReason = e.what();
    return std::nullopt;
  }
  try {
    return ParseDiText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::length_error& e) {
    if (pReason != nullptr) *pReason = e.what();
    if (pLimit != nullptr) *pLimit = "\"" + strPath + "\": " + e.what();
    return std::nullopt;
  }
}

// Linear search; among nodes sharing a serial the lowest index wins, and -1 means no node has it.
int32_t MatchSerial(const CNetwork& network, int32_t nSerial) {
  for (size_t i = 0; i < network.NodeCount(); ++i) {
    if (network.Node(i)->m_nSerial == nSerial) return static_cast<int32_t>(i);
  }
  return -1;
}

// Rows and columns are node indices, not serials. A metric is stored only in the direction client
// to neighbour, and infinity marks a pair without one; route markers are set in both directions.
DiLinkMatrices BuildDiMatrices(const std::vector<ClientDAGInfos>& aLines, const CNetwork& network) {
  const arma::uword n = network.NodeCount();
  DiLinkMatrices result;
  result.linkMetrics.set_size(n, n);
  result.linkMetrics.fill(arma::datum::inf);
  result.routeMarkers.zeros(n, n);
  // The first node of each serial (MatchSerial for every lookup would cost
  // the node count per neighbour).
  std::unordered_map<int32_t, int32_t> mapFirst;
  // Runs backwards so that the lowest index is written last and wins for a duplicate serial, as in
  // MatchSerial.
  for (size_t i = network.NodeCount(); i-- > 0;)
    mapFirst[network.Node(i)->m_nSerial] = static_cast<int32_t>(i);
  auto match = [&](int32_t nSerial) {
    const auto it = mapFirst.find(nSerial);
    return it == mapFirst.end() ? -1 : it->second;
  };
  std::set<std::string> seen;
  auto recordMissing = [&](int32_t nSerial) {
    char szEntry[32];
    std::snprintf(szEntry, sizeof szEntry, "ID=%d", nSerial);
    // The set only filters repeats; aMissing keeps the order in which the serials were first met.
    if (seen.insert(szEntry).second) result.aMissing.emplace_back(szEntry);
  };

  for (const ClientDAGInfos& line : aLines) {
    const int32_t c = match(line.m_nClientSerial);
    const int32_t p = match(line.m_nParentSerial);
    if (c >= 0 && p >= 0) {
      result.routeMarkers(c, p) = kRouteMarker;
      result.routeMarkers(p, c) = kRouteMarker;
      for (const NodeItemWithMetric& item : line.m_aNeighbours) {
        const int32_t k = match(item.m_nSerial);
        // A raw metric of 1280 becomes 10.0. If a client reports the same neighbour again, the
        // later value replaces the earlier one. An unknown neighbour is recorded and the rest of
        // the line still counts.
        if (k >= 0) {
          // The raw metric passes through single precision on its way.
          result.linkMetrics(c, k) =
              static_cast<double>(static_cast<float>(item.m_nRawMetric)) * (1.0 / 128.0);
        } else {
          recordMissing(item.m_nSerial);
        }
      }
    } else if (line.m_nParentSerial == 0 && line.m_aNeighbours.empty()) {
      // Parent serial 0 without neighbours marks the client as a root.
      if (c >= 0) {
        result.aRoots.push_back(static_cast<uint32_t>(c));
      } else {
        recordMissing(line.m_nClientSerial);
      }
    } else if (c < 0) {
      // With client and parent both unknown, only the client is reported.
      recordMissing(line.m_nClientSerial);
    } else {
      recordMissing(line.m_nParentSerial);
    }
  }
  debugOutputMatrix("Link-Metriken", result.linkMetrics);
  debugOutputMatrix("Link-Flows", result.routeMarkers);
  return result;
}

std::string JoinMissingEntries(const DiLinkMatrices& matrices) {
  std::string strJoined;
  for (const std::string& strEntry : matrices.aMissing) {
    if (!strJoined.empty()) strJoined += ", ";
    strJoined += strEntry;
  }
  return strJoined;
}

std::optional<std::string> SerialMismatchMessage(const DiLinkMatrices& matrices) {
  if (matrices.aMissing.empty()) return std::nullopt;
  return FormatLocalised(res::IDS_ERROR_SERIALNUMBERMISMATCH, JoinMissingEntries(matrices));
}

// Passes when at least one link metric is finite and below 10.0 (raw below 1280) and at least one
// marker is finite; the zeros BuildDiMatrices starts with count as finite. Empty matrices fail.
bool PacketRepetitionCheck(const DiLinkMatrices& matrices) {
  bool bLowMetric = false;
  for (const double d : matrices.linkMetrics) {
    if (std::isfinite(d) && d < 10.0) {
      bLowMetric = true;
      break;
    }
  }
  bool bFiniteMarker = false;
  for (const double d : matrices.routeMarkers) {
    if (std::isfinite(d)) {
      bFiniteMarker = true;
      break;
    }
  }
  return bLowMetric && bFiniteMarker;
}

// Visits each unordered pair once, so m_nFrom is always less than m_nTo.
std::vector<SDiLink> BuildDiLinks(const DiLinkMatrices& matrices, EDiMode eMode) {
  std::vector<SDiLink> aLinks;
  const arma::mat& M = matrices.linkMetrics;
  const arma::uword n = std::min(M.n_rows, matrices.routeMarkers.n_rows);
  for (arma::uword i = 0; i < n; ++i) {
    for (arma::uword j = i + 1; j < n; ++j) {
      // The smaller of the two directions counts; if only one was reported, the other is infinite
      // and the reported one is taken.
      const double dMetric = M(j, i) > M(i, j) ? M(i, j) : M(j, i);
      SDiLink link;
      link.m_nFrom = static_cast<uint32_t>(i);
      link.m_nTo = static_cast<uint32_t>(j);
      link.m_dMetric = dMetric;
      // One direction is enough to test, as BuildDiMatrices marks both. A route is kept even when
      // its metric is infinite.
      if (matrices.routeMarkers(i, j) == kRouteMarker) {
        link.m_bRoute = true;
        link.m_bColoured = true;
        link.m_nWeight = eMode == EDiMode::kRoutes ? 10 : 3;
      } else if (dMetric < arma::datum::inf) {
        link.m_bColoured = eMode == EDiMode::kConnections;
        link.m_nWeight = eMode == EDiMode::kConnections ? 3 : 1;
      } else {
        continue;
      }
      aLinks.push_back(link);
    }
  }
  return aLinks;
}

CQXDrawLinkArray DiDrawLinks(const std::vector<SDiLink>& aLinks, const CNetwork& network) {
  CQXDrawLinkArray aDraw;
  for (const SDiLink& link : aLinks) {
    // For links from BuildDiLinks m_nTo is the larger index, so this check covers both ends.
    if (link.m_nTo >= network.NodeCount()) continue;
    const CNetworkNode& from = *network.Node(link.m_nFrom);
    const CNetworkNode& to = *network.Node(link.m_nTo);
    aDraw.Add(_tagDrawLink(from.m_dLatitude, from.m_dLongitude, to.m_dLatitude, to.m_dLongitude,
                           link.m_bColoured ? QualityColour(link.m_dMetric) : kUnusedLinkColour,
                           1.0, static_cast<double>(link.m_nWeight)));
  }
  return aDraw;
}

// The packet check stops the drawing only when pOutput is given. With a null pOutput the links are
// drawn in any case, and m_bPacketCheckPassed alone carries the result.
SDiDrawing BuildDiDrawing(const DiLinkMatrices& matrices, const CNetwork& network, EDiMode eMode,
                          COutputGroups* pOutput) {
  SDiDrawing drawing;
  drawing.m_bPacketCheckPassed = PacketRepetitionCheck(matrices);
  if (pOutput != nullptr) {
    pOutput->ClearOutputGroup(kOutputGroupAnalysis);
    pOutput->AddPlain(kOutputGroupAnalysis, "");
    if (!drawing.m_bPacketCheckPassed) {
      pOutput->AddLocalised(kOutputGroupAnalysis, res::IDS_HIGHPACKETCOUNT);
      return drawing;
    }
  }
  drawing.m_bDrawn = true;
  drawing.m_box = NetworkBoundingBox(network);
  drawing.m_block.m_aLinks = DiDrawLinks(BuildDiLinks(matrices, eMode), network);
  for (const uint32_t nRoot : matrices.aRoots) {
    drawing.m_block.m_aAggregationIndices.push_back(static_cast<int32_t>(nRoot));
  }
  return drawing;
}

}  // namespace mw
