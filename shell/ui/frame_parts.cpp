/*
 * Derives the output group from the upper tab view: index 1 is analysis, anything else planning.
 */
#include "shell/ui/frame_parts.h"

#include "shell/ui/tab_views.h"
#include "text/output_text.h"

namespace mw {

int OutputGroupOf(const SFrameParts& parts) {
  return parts.pTopView && parts.pTopView->currentIndex() == 1 ? kOutputGroupAnalysis
                                                               : kOutputGroupPlanning;
}

}  // namespace mw
