#pragma once
// The table cases of the panels' model tests: one edit as the planner makes
// it, then undone and redone, with the model checked against the project
// after each step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "model/project_edit.h"

namespace mw::test {

// The edits a test made, undone and redone as the undo stack does: the
// edit reverted or applied, then announced to the listener. An edit's first
// application is shown by whoever gave it, so Perform announces nothing.
struct SEditHistory {
  explicit SEditHistory(IProjectListener& rListener) : m_rListener(rListener) {}

  CProjectEdit& Perform(std::unique_ptr<CProjectEdit> pEdit) {
    pEdit->Apply();
    m_aDone.push_back(std::move(pEdit));
    return *m_aDone.back();
  }
  void Undo() {
    ASSERT_FALSE(m_aDone.empty());
    m_aDone.back()->Revert();
    m_aDone.back()->Announce(m_rListener, true);
    m_aUndone.push_back(std::move(m_aDone.back()));
    m_aDone.pop_back();
  }
  void Redo() {
    ASSERT_FALSE(m_aUndone.empty());
    m_aUndone.back()->Apply();
    m_aUndone.back()->Announce(m_rListener, false);
    m_aDone.push_back(std::move(m_aUndone.back()));
    m_aUndone.pop_back();
  }

  IProjectListener& m_rListener;
  std::vector<std::unique_ptr<CProjectEdit>> m_aDone;
  std::vector<std::unique_ptr<CProjectEdit>> m_aUndone;
};

template <class Fixture>
struct SEditCycleCase {
  const char* pszName;
  std::function<void(Fixture&)> fnPerform;
  // Checks after the edit and after each of undo and redo; bReverted after
  // the undo.
  std::function<void(Fixture&, bool bReverted)> fnCheck;
};

template <class Fixture>
void PrintTo(const SEditCycleCase<Fixture>& c, std::ostream* pOut) {
  *pOut << c.pszName;
}

// Performs the case's edit, undoes and redoes it (the fixture's Undo and
// Redo); fnExpectShown checks that the model shows the project as it is,
// before the edit and after each step.
template <class Fixture>
void RunEditCycle(Fixture& f, const SEditCycleCase<Fixture>& c,
                  const std::function<void()>& fnExpectShown) {
  fnExpectShown();
  c.fnPerform(f);
  {
    SCOPED_TRACE("after the edit");
    fnExpectShown();
    c.fnCheck(f, false);
  }
  f.Undo();
  {
    SCOPED_TRACE("after undo");
    fnExpectShown();
    c.fnCheck(f, true);
  }
  f.Redo();
  {
    SCOPED_TRACE("after redo");
    fnExpectShown();
    c.fnCheck(f, false);
  }
}

}  // namespace mw::test
