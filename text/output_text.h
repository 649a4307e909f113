#pragma once
// The text model of the output pane: one report per map ("group"), made of
// entries that are either plain texts or localised messages kept as their
// string resource number and arguments. The text is built in the current
// language each time it is shown, so a language switch re-words the report
// and keeps its numbers.
//
// Group 0 belongs to the planning map (written by the simulation side),
// group 1 to the analysis map (written by the analysis side). Callers clear
// the group, add entries and then ask the pane to refresh; after a reset they
// add one empty plain entry so that the group exists and shows as empty.
//
// Threads: every operation takes the groups' lock, so workers and the
// user-interface thread may write and read at the same time. Building the
// text looks strings up while holding it (the store's own lock nests inside).
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/string_store.h"

namespace mw {

inline constexpr int kOutputGroupPlanning = 0;
inline constexpr int kOutputGroupAnalysis = 1;

// One argument of a localised entry.
struct COutputSubEntry {
  enum EKind : int { kInt = 0, kLong = 1, kText = 2 };  // "%d", "%ld", "%s"
  EKind m_nKind = kInt;
  std::string m_strValue;  // numbers written with "%d" / "%ld"
};

// One piece of a report.
struct COutputEntry {
  bool m_bLocalised = false;
  int32_t m_nResourceId = 0;                  // localised: the format's string resource
  std::string m_strText;                      // plain: the text
  std::vector<COutputSubEntry> m_aArguments;  // localised: arguments in format order
  // Working state of the last build: the format split at its conversions.
  std::vector<std::string> m_aPieces;
  std::string m_strTail;

  // The entry's text in the current language (rebuilds m_aPieces/m_strTail).
  std::string Build();
};

// The arguments that a format takes, walked from the left: "%%" is skipped,
// "%d" takes an integer (kind 0), "%ld" an integer (kind 1), "%s" a text
// (kind 2); any other character after '%' is passed over and takes nothing.
std::vector<COutputSubEntry> CaptureOutputArguments(const std::string& strFormat,
                                                    const std::vector<CFormatArg>& aArgs);

class COutputGroups {
 public:
  // Deletes every entry of the group; the group stays known, now empty.
  void ClearOutputGroup(int nGroup);
  // Appends an entry (creating the group on first use). A plain entry takes
  // its text from the first argument; a localised entry reads the format of
  // nResourceId in the current language and keeps the arguments its "%d",
  // "%ld" and "%s" conversions take. Does not notify anyone.
  void AddOutputEntry(int nGroup, bool bLocalised, int32_t nResourceId,
                      const std::vector<CFormatArg>& aArgs);
  template <class... Args>
  void AddLocalised(int nGroup, int32_t nResourceId, Args&&... args) {
    AddOutputEntry(nGroup, true, nResourceId, {CFormatArg(std::forward<Args>(args))...});
  }
  void AddPlain(int nGroup, const std::string& strText) {
    AddOutputEntry(nGroup, false, 0, {CFormatArg(strText)});
  }

  // The text of the group in the current language, or nullopt when the group
  // has never been used (the pane then keeps what it shows).
  std::optional<std::string> BuildText(int nGroup);
  bool HasGroup(int nGroup) const;
  // A copy of the group's entries (empty when unknown).
  std::vector<COutputEntry> Entries(int nGroup) const;

 private:
  mutable std::mutex m_mutex;
  std::map<int16_t, std::vector<COutputEntry>> m_aGroups;
};

// The process-wide groups, shared by the pane and every writer.
COutputGroups& OutputGroups();

// Shorthands on the process-wide groups.
inline void ClearOutputGroup(int nGroup) {
  OutputGroups().ClearOutputGroup(nGroup);
}
template <class... Args>
void AddOutputEntry(int nGroup, bool bLocalised, int32_t nResourceId, Args&&... args) {
  OutputGroups().AddOutputEntry(nGroup, bLocalised, nResourceId,
                                {CFormatArg(std::forward<Args>(args))...});
}

// RefreshOutput lives with the pane widget; writers in the core call this
// hook, which the application sets to queue a refresh of its pane on the
// user-interface thread (empty: nothing happens, as when the pane does not
// exist).
void SetRefreshOutputHook(std::function<void()> hook);
void RefreshOutput();

}  // namespace mw
