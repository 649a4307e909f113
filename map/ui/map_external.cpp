#include "map/ui/map_external.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <optional>

#include "map/ui/ie_view.h"
#include "map/ui/map_host.h"
#include "map/ui/map_messages.h"
#include "map/ui/map_settings.h"
#include "model/network.h"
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

QVariant TypeError(const char* pszMethod) {
  return Error(
      "TypeError",
      QStringLiteral("%1: argument is not a 32-bit integer").arg(QLatin1String(pszMethod)));
}

QVariant RangeError(const char* pszMethod, int32_t n) {
  return Error("RangeError",
               QStringLiteral("%1: invalid argument %2").arg(QLatin1String(pszMethod)).arg(n));
}

}  // namespace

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

void CMapExternal::setpoints(const QJsonValue& markers) {
  if (m_pView->Role() == EMapRole::kAnalysis || !markers.isArray()) return;
  IMapHost* pHost = m_pView->m_pHost;
  CNetwork* pNetwork = pHost->CurrentNetwork();
  if (!pNetwork) return;
  pHost->EnsureNetworkInTree(pNetwork);

  const QJsonArray aMarkers = markers.toArray();
  // Marker i is the node the view maps it to: nodes without a marker keep
  // their stored position, and a marker past the known ones is a new node
  // at the end of the list.
  for (qsizetype i = 0; i < aMarkers.size(); ++i) {
    if (!aMarkers[i].isObject()) break;  // the walk ends at the first non-object
    const QJsonObject m = aMarkers[i].toObject();
    // Position and world coordinates from the page's projection; a value
    // that cannot be read stays 0.
    const double dLat = m.value(QStringLiteral("lat")).toDouble(0.0);
    const double dLng = m.value(QStringLiteral("lng")).toDouble(0.0);
    const double dX = m.value(QStringLiteral("x")).toDouble(0.0);
    const double dY = m.value(QStringLiteral("y")).toDouble(0.0);
    const size_t nIndex = static_cast<size_t>(m_pView->NodeOfMarker(static_cast<int32_t>(i)));

    CNetworkNode* pNode = nullptr;
    bool bNew = false;
    if (nIndex < pNetwork->m_aNodes.size() && pNetwork->m_aNodes[nIndex]) {
      pNode = pNetwork->m_aNodes[nIndex].get();
    } else {
      bNew = true;
      auto pNew = std::make_unique<CNetworkNode>();
      pNew->m_nSerial = static_cast<int32_t>(nIndex) + 1;
      pNew->m_strName = pHost->DefaultNodeName(pNetwork);
      if (pNetwork->m_aNodes.size() <= nIndex) pNetwork->m_aNodes.resize(nIndex + 1);
      pNetwork->m_aNodes[nIndex] = std::move(pNew);
      pNode = pNetwork->m_aNodes[nIndex].get();
    }
    // A marker the planner placed has no title yet; the others carry their
    // node's name since they were placed or renamed. One call per marker
    // made every drag of a large network wait for thousands of them.
    if (bNew || !pNode->m_hTreeItem) {
      m_pView->CallPage("setRFNodeTitle",
                        QJsonArray{static_cast<int>(i), QString::fromStdString(pNode->m_strName)});
    }
    if (pNode->m_hTreeItem &&
        (pNode->m_dLatitude != dLat || pNode->m_dLongitude != dLng || pNode->m_dWorldX != dX ||
         pNode->m_dWorldY != dY || pNode->m_pNetwork != pNetwork))
      pHost->SetModified(true);
    pNode->m_dLatitude = dLat;
    pNode->m_dLongitude = dLng;
    pNode->m_dWorldX = dX;
    pNode->m_dWorldY = dY;
    pNode->m_pNetwork = pNetwork;
    if (!pNode->m_hTreeItem) pHost->NodePlaced(pNetwork, pNode);
  }
}

std::optional<size_t> CMapExternal::NodeOf(const CNetwork* pNetwork, int32_t nMarker) const {
  if (pNetwork == nullptr || nMarker < 0) return std::nullopt;
  const int32_t nNode = m_pView->NodeOfMarker(nMarker);
  if (nNode < 0 || static_cast<size_t>(nNode) >= pNetwork->NodeCount()) return std::nullopt;
  return static_cast<size_t>(nNode);
}

QVariant CMapExternal::getrfnodename(const QJsonValue& index) {
  const auto n = ToInt32(index);
  if (!n) return TypeError("getrfnodename");
  const CNetwork* pNetwork = m_pView->ShownNetwork();
  if (!pNetwork) return QString();
  const auto nNode = NodeOf(pNetwork, *n);
  if (!nNode) return RangeError("getrfnodename", *n);
  return QString::fromStdString(pNetwork->Node(*nNode)->m_strName);
}

QVariant CMapExternal::setlectrfnode(const QJsonValue& index) {
  const auto n = ToInt32(index);
  if (!n) return TypeError("setlectrfnode");
  if (m_pView->Role() == EMapRole::kAnalysis) return QVariant();
  CNetwork* pNetwork = m_pView->ShownNetwork();
  const auto nNode = NodeOf(pNetwork, *n);
  if (!nNode) return RangeError("setlectrfnode", *n);
  m_pView->m_pHost->NodeSelected(pNetwork, pNetwork->Node(*nNode));
  return QVariant();
}

QVariant CMapExternal::deleterfnode(const QJsonValue& index) {
  const auto n = ToInt32(index);
  if (!n) return TypeError("deleterfnode");
  // The analysis view shows a network of its own: deleting would remove a
  // node of the planning network that the planner never saw there.
  if (m_pView->Role() == EMapRole::kAnalysis) return false;
  IMapHost* pHost = m_pView->m_pHost;
  CNetwork* pNetwork = pHost->CurrentNetwork();
  try {
    if (!pNetwork) throw std::invalid_argument("no current network");
    const auto nNode = NodeOf(pNetwork, *n);
    if (!nNode) throw std::invalid_argument("invalid node index " + std::to_string(*n));
    std::unique_ptr<CNetworkNode> pNode = std::move(pNetwork->m_aNodes[*nNode]);
    pNetwork->m_aNodes.erase(pNetwork->m_aNodes.begin() + static_cast<std::ptrdiff_t>(*nNode));
    // The page takes the marker out of its array once it has the answer.
    m_pView->ForgetNode(static_cast<int32_t>(*nNode));
    pHost->NodeRemoved(pNetwork, pNode.get());
    pNode.reset();
    pHost->SetModified(true);
    return true;
  } catch (const std::exception& e) {
    ShowMapMessage(pHost->MainWindow(), QString::fromUtf8(e.what()));
    return false;
  }
}

QVariant CMapExternal::gettile(const QJsonValue& x, const QJsonValue& y, const QJsonValue& zoom) {
  const auto nX = ToInt32(x), nY = ToInt32(y), nZ = ToInt32(zoom);
  if (!nX || !nY || !nZ) return TypeError("gettile");
  return QString::fromStdString(m_pView->LinkTile(*nX, *nY, *nZ));
}

QVariant CMapExternal::setloaded(const QJsonValue& loaded) {
  const auto n = ToInt32(loaded);
  if (!n) return TypeError("setloaded");
  m_pView->HandleSetLoaded(*n != 0);
  return QVariant();
}

QVariant CMapExternal::getlocalisedstring(const QJsonValue& number) {
  const auto n = ToInt32(number);
  if (!n) return TypeError("getlocalisedstring");
  return QString::fromStdString(LoadLocalisedString(*n));
}

bool CMapExternal::allowuserinteraction() {
  if (m_pView->Role() == EMapRole::kAnalysis || m_pView->IsBusy()) return false;
  return !m_pView->m_pHost->IsSimulationRunning();
}

QVariant CMapExternal::togglenodetype(const QJsonValue& index) {
  const auto n = ToInt32(index);
  if (!n) return TypeError("togglenodetype");
  if (m_pView->Role() == EMapRole::kAnalysis) return false;
  CNetwork* pNetwork = m_pView->m_pHost->CurrentNetwork();
  const auto nNode = NodeOf(pNetwork, *n);
  if (!nNode) return false;
  pNetwork->ToggleAggregation(static_cast<int32_t>(*nNode));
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
