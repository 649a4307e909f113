#include "map/ui/map_external.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "map/ui/ie_view.h"
#include "map/ui/map_host.h"
#include "map/ui/map_messages.h"
#include "map/ui/map_settings.h"
#include "model/network.h"
#include "model/project_edit.h"
#include "text/qt/localised_text.h"
#include "text/string_store.h"

namespace mw {

namespace {

QVariant Error(const char* pszKind, const QString& strMessage) {
  return QVariantMap{{QStringLiteral("mwError"), QString::fromLatin1(pszKind)},
                     {QStringLiteral("message"), strMessage}};
}

// A 32-bit integer argument as the automation layer converts it: numbers
// (rounded) and booleans (true = 1); anything else cannot be converted.
std::optional<int32_t> ToInt32(const QJsonValue& v) {
  if (v.isBool()) return v.toBool() ? 1 : 0;
  if (!v.isDouble()) return std::nullopt;
  const double d = std::nearbyint(v.toDouble());
  if (!std::isfinite(d) || d < std::numeric_limits<int32_t>::min() ||
      d > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(d);
}

// A node id argument: a number, rounded as the other numbers are. A number
// that no node can carry (negative, fractional beyond rounding, too large
// for a script's numbers to hold exactly) becomes kNoNodeId and so names no
// node; anything that is not a number cannot be converted.
std::optional<NodeId> ToNodeId(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const double d = std::nearbyint(v.toDouble());
  constexpr double kMaxExact = 9007199254740992.0;  // 2^53
  if (!std::isfinite(d) || d < 1.0 || d > kMaxExact) return kNoNodeId;
  return static_cast<NodeId>(d);
}

QVariant TypeError(const char* pszMethod, const char* pszWhat = "a 32-bit integer") {
  return Error("TypeError", QStringLiteral("%1: argument is not %2")
                                .arg(QLatin1String(pszMethod), QLatin1String(pszWhat)));
}
QVariant IdTypeError(const char* pszMethod) {
  return TypeError(pszMethod, "a node id");
}

QVariant RangeError(const char* pszMethod, const QJsonValue& v) {
  return Error("RangeError", QStringLiteral("%1: invalid argument %2")
                                 .arg(QLatin1String(pszMethod))
                                 .arg(v.toDouble(), 0, 'g', 17));
}

}  // namespace

// The view is also the QObject parent, so it deletes the bridge with itself.
CMapExternal::CMapExternal(CIEView* pView) : QObject(pView), m_pView(pView) {
  setObjectName(QStringLiteral("external"));
}

void CMapExternal::setglobals(const QJsonValue&) {}

void CMapExternal::setmap(const QJsonValue&) {
  m_pView->m_bMapHandedOver = true;
}

void CMapExternal::setprojection(const QJsonValue&) {
  m_pView->m_bProjectionHandedOver = true;
}

void CMapExternal::outputdebugstringjs(const QJsonValue&) {}

QVariant CMapExternal::setpoints(const QJsonValue& markers) {
  if (m_pView->Role() == EMapRole::kAnalysis || !markers.isArray()) return QVariant();
  IMapHost* pHost = m_pView->m_pHost;
  CNetwork* pNetwork = pHost->CurrentNetwork();
  if (!pNetwork) return QVariant();
  pHost->EnsureNetworkInTree(pNetwork);

  // The nodes by id, found once: every drag sends the whole array, and a
  // search per marker made a drag in a large network cost n * n.
  std::unordered_map<NodeId, CNetworkNode*> nodes;
  nodes.reserve(pNetwork->NodeCount());
  for (const auto& p : pNetwork->m_aNodes) {
    if (p) nodes.emplace(p->m_nId, p.get());
  }

  const QJsonArray aMarkers = markers.toArray();
  QVariantList aAnswer;
  // The moves of one call from the page (a drag) are one edit, one Undo.
  auto pMoves = std::make_unique<CEditGroup>("IDS_EDIT_MOVE_NODE");
  for (const QJsonValue marker : aMarkers) {
    if (!marker.isObject()) break;  // the walk ends at the first non-object
    const QJsonObject m = marker.toObject();
    // Position and world coordinates from the page's projection; a value
    // that cannot be read stays 0.
    const double dLat = m.value(QStringLiteral("lat")).toDouble(0.0);
    const double dLng = m.value(QStringLiteral("lng")).toDouble(0.0);
    const double dX = m.value(QStringLiteral("x")).toDouble(0.0);
    const double dY = m.value(QStringLiteral("y")).toDouble(0.0);
    const std::optional<NodeId> nId = ToNodeId(m.value(QStringLiteral("id")));

    CNetworkNode* pNode = nullptr;
    bool bNew = false;
    if (nId) {
      // A node deleted while the page's array was on its way stays deleted.
      const auto it = nodes.find(*nId);
      if (it == nodes.end()) {
        aAnswer.append(QVariant());
        continue;
      }
      pNode = it->second;
    } else {
      // A node the planner placed: an edit of its own, applied at once so
      // that the next new marker comes after it.
      bNew = true;
      auto pPlace = std::make_unique<CPlaceNodeEdit>(pNetwork, dLat, dLng, dX, dY);
      CPlaceNodeEdit* pPlaced = pPlace.get();
      pHost->PerformEdit(std::move(pPlace));
      pNode = pPlaced->Node();
    }
    // A marker the planner placed learns its node's id and title; the
    // others carry their node's name since they were placed or renamed.
    // One page call per marker made every drag of a large network wait for
    // thousands of them.
    const bool bInTree = pHost->IsNodeInTree(pNode);
    if (bNew || !bInTree) {
      aAnswer.append(QVariantMap{{QStringLiteral("id"), static_cast<double>(pNode->m_nId)},
                                 {QStringLiteral("title"), ToQ(pNode->m_strName)}});
    } else {
      aAnswer.append(QVariant());
    }
    const bool bMoved = pNode->m_dLatitude != dLat || pNode->m_dLongitude != dLng ||
                        pNode->m_dWorldX != dX || pNode->m_dWorldY != dY;
    if (bInTree && bMoved) {
      pMoves->Add(MakeMoveNode(pNetwork, pNetwork->IndexOfNode(pNode), dLat, dLng, dX, dY));
    } else if (!bInTree) {
      // A node that has no item yet is not the planner's change: it takes
      // the position its marker got.
      pNode->m_dLatitude = dLat;
      pNode->m_dLongitude = dLng;
      pNode->m_dWorldX = dX;
      pNode->m_dWorldY = dY;
    }
    pNode->m_pNetwork = pNetwork;
    if (!bInTree) pHost->NodePlaced(pNetwork, pNode);
  }
  if (!pMoves->IsEmpty()) {
    std::unique_ptr<CProjectEdit> pSingle = pMoves->TakeSingle();
    pHost->PerformEdit(pSingle ? std::move(pSingle) : std::move(pMoves));
  }
  return aAnswer;
}

std::optional<size_t> CMapExternal::NodeOf(const CNetwork* pNetwork, NodeId nId) {
  if (pNetwork == nullptr || nId == kNoNodeId) return std::nullopt;
  const int32_t nNode = pNetwork->IndexOfNodeId(nId);
  if (nNode < 0) return std::nullopt;
  return static_cast<size_t>(nNode);
}

QVariant CMapExternal::getrfnodename(const QJsonValue& index) {
  const auto n = ToNodeId(index);
  if (!n) return IdTypeError("getrfnodename");
  const CNetwork* pNetwork = m_pView->ShownNetwork();
  if (!pNetwork) return QString();
  const auto nNode = NodeOf(pNetwork, *n);
  if (!nNode) return RangeError("getrfnodename", index);
  return ToQ(pNetwork->Node(*nNode)->m_strName);
}

QVariant CMapExternal::setlectrfnode(const QJsonValue& index) {
  const auto n = ToNodeId(index);
  if (!n) return IdTypeError("setlectrfnode");
  if (m_pView->Role() == EMapRole::kAnalysis) return QVariant();
  CNetwork* pNetwork = m_pView->ShownNetwork();
  const auto nNode = NodeOf(pNetwork, *n);
  if (!nNode) return RangeError("setlectrfnode", index);
  m_pView->m_pHost->NodeSelected(pNetwork, pNetwork->Node(*nNode));
  return QVariant();
}

QVariant CMapExternal::deleterfnode(const QJsonValue& index) {
  const auto n = ToNodeId(index);
  if (!n) return IdTypeError("deleterfnode");
  // The analysis view shows a network of its own: deleting would remove a
  // node of the planning network that the planner never saw there.
  if (m_pView->Role() == EMapRole::kAnalysis) return false;
  IMapHost* pHost = m_pView->m_pHost;
  CNetwork* pNetwork = pHost->CurrentNetwork();
  try {
    if (!pNetwork) throw std::invalid_argument("no current network");
    const auto nNode = NodeOf(pNetwork, *n);
    if (!nNode)
      throw std::invalid_argument("invalid node id " +
                                  FromQ(QString::number(index.toDouble(), 'g', 17)));
    CNetworkNode* pNode = pNetwork->Node(*nNode);
    // The edit keeps the node for Undo.
    pHost->PerformEdit(std::make_unique<CDeleteNodesEdit>(
        pNetwork, std::vector<int32_t>{static_cast<int32_t>(*nNode)}));
    // The page takes the marker out of its array once it has the answer.
    m_pView->ForgetNode(*n);
    pHost->NodeRemoved(pNetwork, pNode);
    return true;
  } catch (const std::exception& e) {
    ShowMapMessage(pHost->MainWindow(), ToQ(e.what()));
    return false;
  }
}

QVariant CMapExternal::gettile(const QJsonValue& x, const QJsonValue& y, const QJsonValue& zoom) {
  const auto nX = ToInt32(x), nY = ToInt32(y), nZ = ToInt32(zoom);
  if (!nX || !nY || !nZ) return TypeError("gettile");
  return ToQ(m_pView->LinkTile(*nX, *nY, *nZ));
}

QVariant CMapExternal::setloaded(const QJsonValue& loaded) {
  // Both JSON booleans and numbers are accepted; whatever rounds to a nonzero integer counts as
  // loaded.
  const auto n = ToInt32(loaded);
  if (!n) return TypeError("setloaded");
  m_pView->HandleSetLoaded(*n != 0);
  return QVariant();
}

QVariant CMapExternal::getlocalisedstring(const QJsonValue& number) {
  const auto n = ToInt32(number);
  if (!n) return TypeError("getlocalisedstring");
  return LocalisedText(*n);
}

bool CMapExternal::allowuserinteraction() {
  if (m_pView->Role() == EMapRole::kAnalysis || m_pView->IsBusy()) return false;
  return !m_pView->m_pHost->IsSimulationRunning();
}

QVariant CMapExternal::togglenodetype(const QJsonValue& index) {
  const auto n = ToNodeId(index);
  if (!n) return IdTypeError("togglenodetype");
  if (m_pView->Role() == EMapRole::kAnalysis) return false;
  CNetwork* pNetwork = m_pView->m_pHost->CurrentNetwork();
  const auto nNode = NodeOf(pNetwork, *n);
  if (!nNode) return false;
  const int32_t nIndex = static_cast<int32_t>(*nNode);
  m_pView->m_pHost->PerformEdit(
      MakeSetAggregation(pNetwork, {nIndex}, !pNetwork->Node(*nNode)->m_bAggregation));
  m_pView->m_pHost->NodeChanged(pNetwork, pNetwork->Node(*nNode));
  return true;
}

void CMapExternal::mapclicked() {
  // The analysis map shows no node's route, and its ground is no part of
  // the planning.
  if (m_pView->Role() == EMapRole::kAnalysis) return;
  m_pView->m_pHost->MapGroundClicked();
}

QVariant CMapExternal::setlabelsshown(const QJsonValue& shown) {
  if (!shown.isBool())
    return Error("TypeError", QStringLiteral("setlabelsshown: argument is not a boolean"));
  StoreMapLabelsShown(shown.toBool());
  CIEView::ShowLabelsEverywhere(shown.toBool());
  return QVariant();
}

}  // namespace mw
