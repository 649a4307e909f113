// Long work on a worker thread: a quick piece ends as before (its result
// there, its exception thrown to the caller); a slow one shows the progress
// dialog, whose Cancel ends the wait at once and drops the work's result.
#include "shell/ui/background_work.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "tests/map/ui/page_driver.h"

namespace mw {
namespace {

QProgressDialog* VisibleDialog(const QWidget& owner) {
  auto* p = owner.findChild<QProgressDialog*>(QStringLiteral("backgroundWork"));
  return p != nullptr && p->isVisible() ? p : nullptr;
}

TEST(RunInBackground, QuickWorkEndsWithoutADialogAndItsExceptionReachesTheCaller) {
  QWidget owner;
  owner.show();
  auto pValue = std::make_shared<std::atomic<int>>(0);
  EXPECT_TRUE(RunInBackground(&owner, QStringLiteral("Reading"), [pValue] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    *pValue = 7;
  }));
  EXPECT_EQ(*pValue, 7);
  EXPECT_THROW(
      {
        try {
          RunInBackground(&owner, QStringLiteral("Reading"),
                          [] { throw std::runtime_error("damaged at byte 12"); });
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "damaged at byte 12");
          throw;
        }
      },
      std::runtime_error);
}

TEST(RunInBackground, SlowWorkShowsTheDialogAndCancelEndsTheWaitWithoutTheResult) {
  QWidget owner;
  owner.show();
  auto pRelease = std::make_shared<std::atomic<bool>>(false);
  auto pEnded = std::make_shared<std::atomic<bool>>(false);
  auto pResult = std::make_shared<std::atomic<int>>(0);
  QString strLabel;
  bool bClicked = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QProgressDialog* pDialog = VisibleDialog(owner);
    if (pDialog == nullptr || bClicked) return;
    strLabel = pDialog->findChild<QLabel*>()->text();
    bClicked = true;
    QTest::mouseClick(pDialog->findChild<QPushButton*>(), Qt::LeftButton);
  });
  watch.start(20);
  // The work waits until the test lets it go, long after the cancel.
  const bool bEnded =
      RunInBackground(&owner, QStringLiteral("Reading town.mwp"), [pRelease, pEnded, pResult] {
        while (!*pRelease) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        *pResult = 1;
        *pEnded = true;
      });
  watch.stop();
  EXPECT_FALSE(bEnded);
  EXPECT_TRUE(bClicked);
  EXPECT_EQ(strLabel, QStringLiteral("Reading town.mwp"));
  EXPECT_EQ(*pResult, 0) << "the wait ended before the work";
  EXPECT_EQ(VisibleDialog(owner), nullptr);
  *pRelease = true;
  EXPECT_TRUE(test::WaitFor([&] { return pEnded->load(); }));
}

}  // namespace
}  // namespace mw
