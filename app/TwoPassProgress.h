// The progress of a job of two passes (a scramble and then its check, a restore's check and then
// the restore) shown as one run of a bar: the first pass fills the bar's first half, the second
// pass its second half. Without it the bar of "/encrypt FILE" ran to 100 % and started again
// within one job, which a screen reader speaks as two jobs.
#pragma once

#include <string>

#include "work/JobOption.h"

namespace varnok {

class TwoPassProgress final : public ProgressSink {
public:
    // Positions and messages go on to `bar`. Called on the job's thread.
    explicit TwoPassProgress(ProgressSink& bar) : m_bar(bar) {}

    // The engine begins every pass at 0 again: a position below the last one starts the
    // second pass.
    void SetPos(unsigned percent) override;
    void ShowMessage(const std::u16string& text) override { m_bar.ShowMessage(text); }

private:
    ProgressSink& m_bar;
    unsigned m_nLast = 0;
    bool m_bSecondPass = false;
};

}  // namespace varnok
