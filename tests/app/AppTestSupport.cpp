#include "AppTestSupport.h"

namespace varnok::test {

void RecordingBoxes::Show(QWidget*, const QString& text) {
    std::lock_guard lock(m_mutex);
    if (m_texts.isEmpty()) m_firstThread = std::this_thread::get_id();
    if (std::this_thread::get_id() != m_firstThread) m_bOtherThread = true;
    m_texts << text;
}

QStringList RecordingBoxes::Texts() const {
    std::lock_guard lock(m_mutex);
    return m_texts;
}

bool RecordingBoxes::AllShownOn(std::thread::id thread) const {
    std::lock_guard lock(m_mutex);
    return !m_bOtherThread && (m_texts.isEmpty() || m_firstThread == thread);
}

}  // namespace varnok::test
