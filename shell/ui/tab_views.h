#pragma once
// The upper and lower tab views of the main window. Each tab remembers the
// keys of its title and tool tip and is retitled through the string store
// when the language changes.
#include <QTabWidget>
#include <string>
#include <vector>

namespace mw {

class CKeyedTabView : public QTabWidget {
  Q_OBJECT
 public:
  explicit CKeyedTabView(QWidget* pParent = nullptr);
  // Appends a tab; strTipKey may be empty (no tool tip). Returns its index.
  int AddKeyedTab(QWidget* pPage, const std::string& strTitleKey,
                  const std::string& strTipKey = {});
  // Replaces the page of a tab, keeping title and keys.
  void ReplacePage(int nIndex, QWidget* pPage);
  void Retitle();
  std::string TitleKey(int nIndex) const;

 private:
  struct SKeys {
    QWidget* m_pPage;
    std::string m_strTitle;
    std::string m_strTip;
  };
  std::vector<SKeys> m_aKeys;
};

// CTopView: tab 0 the planning map, tab 1 the analysis map (created on
// first demand).
class CTopView : public CKeyedTabView {
  Q_OBJECT
 public:
  using CKeyedTabView::CKeyedTabView;
};

// CBottomView: tab 0 the output pane; the metadata views follow.
class CBottomView : public CKeyedTabView {
  Q_OBJECT
 public:
  using CKeyedTabView::CKeyedTabView;
};

}  // namespace mw
