/*
 * Routes a message to the one process-wide handler, or to a modal box when that handler is empty.
 */
#include "map/ui/map_messages.h"

#include <QMessageBox>

namespace mw {
namespace {
MapMessageHandler& Handler() {
  static MapMessageHandler s_handler;
  return s_handler;
}
}  // namespace

void SetMapMessageHandler(MapMessageHandler handler) {
  Handler() = std::move(handler);
}

void ShowMapMessage(QWidget* pParent, const QString& strText) {
  if (Handler()) {
    Handler()(pParent, strText);
    return;
  }
  QMessageBox box(QMessageBox::Information, QStringLiteral("Meshwright"), strText, QMessageBox::Ok,
                  pParent);
  // Shows markup characters literally; the default would detect rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace mw
