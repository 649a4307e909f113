#pragma once
// Where the map views show messages to the planner (page alerts, the
// missing-connection message, failed node operations). By default a message
// box over the given window; tests and the application may route them
// elsewhere.
#include <QString>
#include <functional>

class QWidget;

namespace mw {

using MapMessageHandler = std::function<void(QWidget* pParent, const QString& strText)>;
// Replaces the handler; an empty handler restores the message box.
void SetMapMessageHandler(MapMessageHandler handler);
void ShowMapMessage(QWidget* pParent, const QString& strText);

}  // namespace mw
