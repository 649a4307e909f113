#pragma once
// The parts of the main window that its sides share. The window creates
// every part and fills this record as it goes; the sides read it when they
// are called, never while the window is still being built. Pointers are
// not owned: the window owns the widgets (through Qt's parent chain) and
// the document, and it outlives every side.
#include <QString>

class QMainWindow;
class QProgressBar;

namespace mw {

class CBottomView;
class CDesktopRunHost;
class CEditSide;
class CLoadingAnimation;
class CMapViews;
class CMeshwrightApp;
class CMeshwrightDoc;
class CMetaDataTabs;
class CMyOutlookBar;
class CNetworksBar;
class CPreviewPane;
class CResultsBar;
class CSimulationBar;
class CTopView;
class CWarningBar;
class IDesktopDialogs;

// Categories of the navigation bar (the current category's values).
enum ECategory : int {
  kCategorySimulation = 0,
  kCategoryAnalysis = 1,
  kCategoryNetwork = 2,
  kCategoryWarning = 3
};

struct SFrameParts {
  QMainWindow* pWindow = nullptr;  // owner of dialogs and message boxes
  CMeshwrightApp* pApp = nullptr;  // nullptr for a window made alone (tests)
  CMeshwrightDoc* pDoc = nullptr;
  CEditSide* pEdits = nullptr;  // the undo stack: every edit of the project goes there
  IDesktopDialogs* pDialogs = nullptr;
  CDesktopRunHost* pRunHost = nullptr;
  CMapViews* pMaps = nullptr;
  CMyOutlookBar* pNavBar = nullptr;
  CNetworksBar* pNetworksBar = nullptr;
  CSimulationBar* pSimulationBar = nullptr;
  CResultsBar* pResultsBar = nullptr;
  CWarningBar* pWarningBar = nullptr;  // created when a run first waits at the pre-check
  CTopView* pTopView = nullptr;
  CBottomView* pBottomView = nullptr;
  CPreviewPane* pPreviewPane = nullptr;
  CMetaDataTabs* pMetaDataTabs = nullptr;
  CLoadingAnimation* pLoading = nullptr;
  QProgressBar* pProgress = nullptr;
  int nCurrentCategory = kCategoryNetwork;
  // Set once the window is closing: the document and panels go first.
  bool bClosing = false;
};

// The active tab of the upper tab view: the output group to show.
int OutputGroupOf(const SFrameParts& parts);

}  // namespace mw
