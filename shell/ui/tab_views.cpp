/*
 * A tab widget that remembers text keys for its pages, so that titles and tips can be set again
 * from the localised texts. Keys are stored with the page pointer rather than the tab index, and
 * each lookup asks for the page's present index, so they stay right when tabs move.
 */
#include "shell/ui/tab_views.h"

#include <algorithm>

#include "panels/ui_text.h"

namespace mw {

CKeyedTabView::CKeyedTabView(QWidget* pParent) : QTabWidget(pParent) {
  setDocumentMode(true);
  setUsesScrollButtons(true);
}

int CKeyedTabView::AddKeyedTab(QWidget* pPage, const std::string& strTitleKey,
                               const std::string& strTipKey) {
  // Stored before addTab, which emits currentChanged for the first tab: a slot calling TitleKey at
  // that moment already finds the key.
  m_aKeys.push_back({pPage, strTitleKey, strTipKey});
  const int nIndex = addTab(pPage, LocalisedText(strTitleKey));
  if (!strTipKey.empty()) setTabToolTip(nIndex, LocalisedText(strTipKey));
  return nIndex;
}

void CKeyedTabView::ReplacePage(int nIndex, QWidget* pPage) {
  if (nIndex < 0 || nIndex >= count()) return;
  // The entry must be found before removeTab, while widget(nIndex) still gives the old page.
  auto it = std::find_if(m_aKeys.begin(), m_aKeys.end(),
                         [&](const SKeys& k) { return k.m_pPage == widget(nIndex); });
  const bool bCurrent = currentIndex() == nIndex;
  QWidget* pOld = widget(nIndex);
  const QString strTitle = tabText(nIndex);
  const QString strTip = tabToolTip(nIndex);
  removeTab(nIndex);
  insertTab(nIndex, pPage, strTitle);
  setTabToolTip(nIndex, strTip);
  if (it != m_aKeys.end()) it->m_pPage = pPage;
  // Removing the current tab makes a neighbour current, so the selection is put back: replacing
  // current tab 1 of three ends on tab 1 again.
  if (bCurrent) setCurrentIndex(nIndex);
  // removeTab does not delete the page. Deletion waits for the event loop, so a call still running
  // in the old page can finish.
  pOld->deleteLater();
}

void CKeyedTabView::Retitle() {
  for (const SKeys& keys : m_aKeys) {
    const int nIndex = indexOf(keys.m_pPage);
    // An entry outlives its tab if the page was removed by other means; it is skipped.
    if (nIndex < 0) continue;
    setTabText(nIndex, LocalisedText(keys.m_strTitle));
    if (!keys.m_strTip.empty()) setTabToolTip(nIndex, LocalisedText(keys.m_strTip));
  }
}

std::string CKeyedTabView::TitleKey(int nIndex) const {
  for (const SKeys& keys : m_aKeys) {
    if (indexOf(keys.m_pPage) == nIndex) return keys.m_strTitle;
  }
  return {};
}

}  // namespace mw
