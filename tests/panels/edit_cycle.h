#pragma once
// The table cases of the panels' model tests: one edit as the planner makes
// it, then undone and redone, with the model checked against the project
// after each step.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace mw::test {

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
