/*
 * Halves each position and adds 50 from the first drop on: 80, then 10, shows 40, then 55.
 */
#include "TwoPassProgress.h"

#include <algorithm>

namespace varnok {

void TwoPassProgress::SetPos(unsigned percent) {
    percent = std::min(percent, 100u);
    if (percent < m_nLast) m_bSecondPass = true;
    m_nLast = percent;
    m_bar.SetPos(m_bSecondPass ? 50 + percent / 2 : percent / 2);
}

}  // namespace varnok
