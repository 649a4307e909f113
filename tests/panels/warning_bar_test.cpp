// The robustness warning panel and the aggregation-node prompt.
#include "panels/warning_bar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "engine/simulation.h"
#include "panels/choose_agg_node.h"
#include "panels/warning_text.h"
#include "text/string_store.h"

namespace mw {
namespace {

TEST(WarningText, TheMarkerSplitsTheShortTextFromTheLinkAndTheDetailsReplaceTheLink) {
  // The line break before the marker and the space after it belong to neither part. Without a
  // marker the link text is empty.
  const SWarningText split = SplitWarningText("Not robust.\r\nHYPERLINK Read more...");
  EXPECT_EQ(split.m_strBefore, "Not robust.");
  EXPECT_EQ(split.m_strLink, "Read more...");
  EXPECT_EQ(SplitWarningText("No marker").m_strLink, "");
  // The details take the place of the marker and everything after it, and the result ends with a
  // line break. A bare \n before the marker is accepted too, but comes out as \r\n.
  EXPECT_EQ(WarningTextWithDetails("Not robust.\r\nHYPERLINK Read more...", "Details."),
            "Not robust.\r\nDetails.\r\n");
  EXPECT_EQ(WarningTextWithDetails("Not robust.\nHYPERLINK Read more...", "Details."),
            "Not robust.\r\nDetails.\r\n");
}

class WarningBarTest : public testing::Test {
 protected:
  // Restoring English here rather than at the end of a test also covers a test that an assertion
  // ends early.
  void TearDown() override { StringStore().SetLanguage("eng"); }
};

TEST_F(WarningBarTest, EachAnswerIsSignalledOnceWithItsDecision) {
  CWarningBar bar;
  for (const auto& [pButton, nDecision] : {std::pair{bar.GoButton(), kDecisionPerformNevertheless},
                                           std::pair{bar.BackButton(), kDecisionBackToPlanning}}) {
    // A new spy for each button starts counting at zero, so the second click is not added to the
    // first.
    QSignalSpy spy(&bar, &CWarningBar::Decided);
    QTest::mouseClick(pButton, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), nDecision);
  }
  EXPECT_EQ(bar.GoButton()->accessibleName(), QStringLiteral("Perform nevertheless"));
  EXPECT_EQ(bar.BackButton()->accessibleName(), QStringLiteral("Back to planning"));
  EXPECT_TRUE(bar.GoButton()->isDefault());
}

TEST_F(WarningBarTest, TheLinkShowsTheDetailsOnceUntilTheNextRefresh) {
  CWarningBar bar;
  const QString strShort = bar.TextBox()->toPlainText();
  EXPECT_TRUE(strShort.contains(QStringLiteral("not robust enough")));
  EXPECT_TRUE(strShort.contains(QStringLiteral("Read more about the background details")));
  EXPECT_FALSE(strShort.contains(QStringLiteral("HYPERLINK")));
  EXPECT_TRUE(bar.TextBox()->toHtml().contains(QStringLiteral("href=\"details\"")));

  // Emitting the signal stands in for a click on the link, whose position in the text would depend
  // on layout. The URL matches the href checked above.
  emit bar.TextBox()->anchorClicked(QUrl(QStringLiteral("details")));
  EXPECT_FALSE(bar.IsLinkArmed());
  const QString strDetails = bar.TextBox()->toPlainText();
  EXPECT_TRUE(strDetails.contains(QStringLiteral("at least 5 other nodes")));
  EXPECT_FALSE(strDetails.contains(QStringLiteral("Read more")));
  // Kept to show that a second click neither repeats the details nor brings the short text back.
  const std::string strText = bar.Text();
  emit bar.TextBox()->anchorClicked(QUrl(QStringLiteral("details")));
  EXPECT_EQ(bar.Text(), strText);  // a second click changes nothing

  // A language switch shows the short text with its link again.
  StringStore().SetLanguage("deu");
  // Called explicitly after the switch; it rebuilds the texts in the new language and arms the
  // link again.
  bar.RefreshTexts();
  EXPECT_TRUE(bar.IsLinkArmed());
  EXPECT_TRUE(
      bar.TextBox()->toPlainText().contains(QStringLiteral("Mehr über die Hintergründe lesen")));
  EXPECT_EQ(bar.GoButton()->text(), QStringLiteral("Trotzdem ausführen"));
}

// pszName both selects the action in the test body and becomes the test's name suffix, so it must
// be unique and may hold only characters that are valid in a test name.
struct SPromptCase {
  const char* pszName;
  int nExpected;
};

class ChooseAggNodeAnswers : public testing::TestWithParam<SPromptCase> {};

TEST_P(ChooseAggNodeAnswers, FirstButtonIsOneEverythingElseIsTwo) {
  const std::string strHow = GetParam().pszName;
  CChooseAggNode dlg;
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Aggregationsknoten wählen"));
  EXPECT_EQ(
      dlg.TextLabel()->text(),
      QStringLiteral("You have not chosen any aggregation nodes. How would you like to continue?"));
  // exec() blocks until the dialog closes, so the answer is queued beforehand and runs once the
  // dialog's event loop does. strHow is captured by copy; dlg is the timer's context object.
  QTimer::singleShot(0, &dlg, [&dlg, strHow] {
    if (strHow == "First") QTest::mouseClick(dlg.ChooseFirstButton(), Qt::LeftButton);
    if (strHow == "Back") QTest::mouseClick(dlg.BackButton(), Qt::LeftButton);
    if (strHow == "Escape") QTest::keyClick(&dlg, Qt::Key_Escape);
    if (strHow == "Enter") QTest::keyClick(dlg.ChooseFirstButton(), Qt::Key_Return);
    if (strHow == "CloseBox") dlg.close();
  });
  // Escape and the close box must also give 2, not the 0 that QDialog uses for a rejected dialog.
  EXPECT_EQ(dlg.exec(), GetParam().nExpected);
}

INSTANTIATE_TEST_SUITE_P(Ways, ChooseAggNodeAnswers,
                         testing::Values(SPromptCase{"First", 1}, SPromptCase{"Enter", 1},
                                         SPromptCase{"Back", 2}, SPromptCase{"Escape", 2},
                                         SPromptCase{"CloseBox", 2}),
                         [](const auto& param) { return std::string(param.param.pszName); });

}  // namespace
}  // namespace mw
