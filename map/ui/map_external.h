#pragma once
// CMapExternal: the bridge object a map view publishes to its page as
// `external`. It offers exactly the fifteen methods the page calls, in
// this order, dispatched by name over the web channel. Arguments arrive as
// JSON values and are checked here: a value of the wrong kind answers with
// an error object {"mwError": "TypeError", "message": ...}, a number that is
// no node of the shown network with {"mwError": "RangeError", ...}; the
// page's call helper turns both into script exceptions. The page names
// nodes by their ids (CNetworkNode::m_nId), which it learns with the
// markers the view sends and with the answer to setpoints for the markers
// the planner places.
#include <QJsonValue>
#include <QObject>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "model/network.h"

namespace mw {

class CIEView;

class CMapExternal : public QObject {
  Q_OBJECT
 public:
  explicit CMapExternal(CIEView* pView);

  Q_INVOKABLE void setglobals(const QJsonValue& window);
  Q_INVOKABLE void setmap(const QJsonValue& map);
  // The page's whole marker array in its order, each {id, lat, lng, x, y};
  // a marker without id is one the planner placed: a new node at the end of
  // the list. The answer holds one entry per marker: null, or {id, title}
  // for a marker that gets its node's id or title now.
  Q_INVOKABLE QVariant setpoints(const QJsonValue& markers);
  Q_INVOKABLE void setprojection(const QJsonValue& projection);
  Q_INVOKABLE QVariant getrfnodename(const QJsonValue& index);
  Q_INVOKABLE QVariant setlectrfnode(const QJsonValue& index);
  Q_INVOKABLE QVariant deleterfnode(const QJsonValue& index);
  Q_INVOKABLE QVariant gettile(const QJsonValue& x, const QJsonValue& y, const QJsonValue& zoom);
  Q_INVOKABLE void outputdebugstringjs(const QJsonValue& text);
  Q_INVOKABLE QVariant setloaded(const QJsonValue& loaded);
  Q_INVOKABLE QVariant getlocalisedstring(const QJsonValue& number);
  Q_INVOKABLE bool allowuserinteraction();
  Q_INVOKABLE QVariant togglenodetype(const QJsonValue& index);
  // A click on the map's ground, off every marker and dot.
  Q_INVOKABLE void mapclicked();
  // The planner showed or hid the node-name labels; the choice is kept in
  // the settings and every map view follows it.
  Q_INVOKABLE QVariant setlabelsshown(const QJsonValue& shown);

 private:
  // The position of the node with this id in the network, or nullopt when
  // there is no network or no such node.
  static std::optional<size_t> NodeOf(const CNetwork* pNetwork, NodeId nId);

  CIEView* m_pView;  // parent
};

}  // namespace mw
