// The connection dialog: its texts and formats, progress, the timer that
// brings it back after Enter or Escape, and Cancel.
#include "map/ui/conn_status.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "fake_host.h"
#include "map/ui/ie_view.h"
#include "page_driver.h"
#include "text/string_store.h"

namespace mw::test {
namespace {

// The view keeps a pointer to the host, so m_host must be declared first: members are built in
// order and destroyed in reverse.
class ConnStatusTest : public ::testing::Test {
 protected:
  CFakeHost m_host;
  CIEView m_view{EMapRole::kPlanning, &m_host};
};

TEST_F(ConnStatusTest, OpensVisibleWithItsTextsAndTheHintInHeavyDarkRed) {
  CConnStatus dlg(&m_view, nullptr);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Download");
  EXPECT_EQ(dlg.StatusControl()->text().toStdString(), "Download");
  EXPECT_EQ(dlg.CancelButton()->text().toStdString(), "Cancel");
  EXPECT_EQ(dlg.HintText(), LoadLocalisedString(std::string("IDS_DOWNLOADHINT")));
  EXPECT_TRUE(dlg.HintControl()->toPlainText().startsWith("If the map is not shown"));
  EXPECT_TRUE(dlg.HintControl()->isReadOnly());
  QTextCursor c(dlg.HintControl()->document());
  // charFormat() describes the character before the cursor, so one step forward reads the format
  // of the first character.
  c.movePosition(QTextCursor::NextCharacter);
  const QTextCharFormat chars = c.charFormat();
  EXPECT_EQ(chars.foreground().color(), QColor(128, 5, 23));
  EXPECT_EQ(chars.fontWeight(), 900);
  EXPECT_DOUBLE_EQ(chars.fontPointSize(), 8.5);
  EXPECT_EQ(dlg.ProgressBar()->minimum(), 1);
  EXPECT_EQ(dlg.ProgressBar()->maximum(), 100);
  EXPECT_TRUE(dlg.IsTimerRunning());
  EXPECT_EQ(dlg.TimerPeriodMs(), 1000);
}

// The minimum is normally 0. A position of -1 moves it to -1 and puts the value at the maximum, so
// -1 of 50 shows a full bar. One dialog serves all cases, so the last also proves that the minimum
// returns to 0.
TEST_F(ConnStatusTest, ProgressRangesAndPositions) {
  CConnStatus dlg(&m_view, nullptr);
  struct SCase {
    int nPos, nMax, nMin, nValue;
  };
  for (const SCase& t :
       {SCase{0, 50, 0, 0}, SCase{20, 50, 0, 20}, SCase{-1, 50, -1, 50}, SCase{100, 100, 0, 100}}) {
    dlg.SetProgress(t.nPos, t.nMax);
    EXPECT_EQ(dlg.ProgressBar()->minimum(), t.nMin) << t.nPos;
    EXPECT_EQ(dlg.ProgressBar()->maximum(), t.nMax) << t.nPos;
    EXPECT_EQ(dlg.ProgressBar()->value(), t.nValue) << t.nPos;
  }
  dlg.SetStatus("Loading map...");
  EXPECT_EQ(dlg.StatusControl()->text().toStdString(), "Loading map...");
}

// Restart() shortens the period from 1000 to 100 ms and sets the count to zero. The timer runs on
// while the dialog is hidden, so five ticks bring it back after about half a second, well inside
// the 3000 ms allowed.
TEST_F(ConnStatusTest, EnterOrEscapeHidesOnlyUntilTheTimerHasTickedFiveTimes) {
  for (const Qt::Key eKey : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
    CConnStatus dlg(&m_view, nullptr);
    dlg.Restart();
    EXPECT_EQ(dlg.TimerPeriodMs(), 100);
    EXPECT_EQ(dlg.TickCount(), 0u);
    QTest::keyClick(&dlg, eKey);
    EXPECT_TRUE(dlg.isHidden()) << eKey;
    EXPECT_TRUE(dlg.IsTimerRunning()) << eKey;
    ASSERT_TRUE(WaitFor([&] { return dlg.isVisible(); }, 3000)) << eKey;
    EXPECT_GE(dlg.TickCount(), 5u);
  }
}

TEST_F(ConnStatusTest, CancelHidesStopsTheTimerAndAsksTheViewToStop) {
  CConnStatus dlg(&m_view, nullptr);
  dlg.Restart();
  dlg.CancelButton()->click();
  EXPECT_TRUE(dlg.isHidden());
  EXPECT_FALSE(dlg.IsTimerRunning());
  // Longer than the 500 ms that five ticks of 100 ms would need to show the dialog again.
  Pump(800);
  EXPECT_TRUE(dlg.isHidden());  // no timer brings it back
}

}  // namespace
}  // namespace mw::test
