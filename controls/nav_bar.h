#pragma once
// CMyOutlookBar: the navigation bar on the left of the main window. One page
// per category (a panel) in a stack, with a button per category below it;
// the button of the active category is checked. The 2003 look draws the
// buttons as a flat, gradient strip; the other look as plain push buttons.
// Pages are owned by the bar once added.
#include <QString>
#include <QWidget>
#include <vector>

class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QLabel;

namespace mw {

class CMyOutlookBar : public QWidget {
  Q_OBJECT
 public:
  explicit CMyOutlookBar(QWidget* pParent = nullptr);

  // Appends a category; returns its tab index.
  int AddCategory(QWidget* pPage, const QString& strTitle, const QString& strToolTip);
  // Takes the category out of the bar (the page is handed back, not deleted).
  QWidget* RemoveCategory(QWidget* pPage);
  int IndexOf(const QWidget* pPage) const;
  int CategoryCount() const { return static_cast<int>(m_aCategories.size()); }
  QWidget* Page(int nIndex) const;
  QString CategoryTitle(int nIndex) const;
  void SetCategoryText(int nIndex, const QString& strTitle, const QString& strToolTip);
  // Hides or shows a category's button; the category keeps its tab index.
  // A hidden category can still be made active by the program.
  void SetCategoryVisible(int nIndex, bool bVisible);
  bool IsCategoryVisible(int nIndex) const;

  // -1 while the bar has no categories.
  int ActiveCategory() const { return m_nActive; }
  // Makes the category active and emits ActiveCategoryChanged when it changed.
  void SetActiveCategory(int nIndex);

  void SetLook2003(bool b2003);
  bool IsLook2003() const { return m_bLook2003; }
  // The animation flag kept in the settings ("OutlookAnimation"); the bar
  // switches pages without animation once built.
  void SetAnimation(bool bAnimate) { m_bAnimation = bAnimate; }
  bool Animation() const { return m_bAnimation; }

  // The caption above the pages shows the active category's title.
  QLabel* Caption() const { return m_pCaption; }

 signals:
  void ActiveCategoryChanged(int nNewIndex, int nPreviousIndex);

 private:
  struct SCategory {
    QWidget* m_pPage;
    QToolButton* m_pButton;
  };
  void UpdateButtons();
  void ApplyLook();

  QLabel* m_pCaption;
  QStackedWidget* m_pStack;
  QVBoxLayout* m_pButtonLayout;
  std::vector<SCategory> m_aCategories;
  int m_nActive = -1;
  bool m_bLook2003 = false;
  bool m_bAnimation = false;
};

}  // namespace mw
